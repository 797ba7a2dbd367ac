/*
 * Tests for the layout checks: `clippedTexts` scans a window and returns one message per text its
 * box cuts off, and `textsWithMissingGlyphs` returns the texts drawn with boxes. Each data-driven
 * row builds a fixed-size Card through a `CardFill` callback, shows it in a `CardWindow`, and
 * compares the returned messages against an expected fragment. Other slots build title bars, grids
 * and stray labels by hand to check which widgets are scanned and that elided or grown content is
 * not reported. `initTestCase` applies the theme first so that every measurement uses the theme's
 * fonts.
 */
#include "LayoutCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Label.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using CardFill = std::function<void(Card*)>;
// Registering the `std::function` type lets `QTest::addColumn<CardFill>` and `QFETCH` store and
// read it in the data table; without this the test does not compile.
Q_DECLARE_METATYPE(CardFill)

namespace {

// Long enough to overflow the 120 px widths used below, so it wraps or is cut there.
const QString LongTitle = QStringLiteral("Bachelor of Computer Applications assignments (sample)");

// A window with one card at a fixed place; `fill` puts the card's content in.
struct CardWindow {
    QWidget window;
    Card* card;
    explicit CardWindow(QSize cardSize, const CardFill& fill) {
        // The 400×400 window leaves room around every card size used in the rows, so only the
        // card's own bounds matter.
        window.resize(400, 400);
        card = new Card(&window);
        card->setGeometry(QRect(QPoint(10, 10), cardSize));
        fill(card);
        window.show();
        // Processes the events that `show()` and any layout post, so geometries are final before
        // `clippedTexts` reads them.
        QCoreApplication::processEvents();
    }
};

} // namespace

// The check the tour runs over every screen: text that its box cuts off is found, text that fits or is elided
// with its full text at hand is not.
class TestLayoutCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test, so labels measure with the theme's font rather than the platform
    // default.
    void initTestCase() { Theme::apply(*qApp); }

    void labelsInCards_data() {
        QTest::addColumn<QSize>("cardSize");
        QTest::addColumn<CardFill>("fill");
        QTest::addColumn<QString>("found"); // empty: nothing is clipped

        // Builds a fill that places one plain QLabel named "title" at an exact geometry, so each
        // row controls the box and its wrapping without any layout interfering.
        const auto labelIn = [](const QString& text, bool wrap, QRect geometry) {
            return CardFill([=](Card* card) {
                auto* label = new QLabel(text, card);
                label->setObjectName(QStringLiteral("title"));
                label->setWordWrap(wrap);
                label->setGeometry(geometry);
            });
        };
        QTest::newRow("fits") << QSize(300, 100) << labelIn(QStringLiteral("Short"), false, {8, 8, 200, 40})
                              << QString();
        QTest::newRow("one line too wide")
            << QSize(300, 100) << labelIn(LongTitle, false, {8, 8, 120, 40}) << QStringLiteral("px of width");
        // A 6 px tall box is lower than one line of text, so the label is reported even though
        // "Short" fits the 200 px width.
        QTest::newRow("one line too low") << QSize(300, 100) << labelIn(QStringLiteral("Short"), false, {8, 8, 200, 6})
                                          << QStringLiteral("px of height");
        QTest::newRow("wrapped, room for every line")
            << QSize(300, 200) << labelIn(LongTitle, true, {8, 8, 120, 150}) << QString();
        QTest::newRow("wrapped, lines cut at top and bottom")
            << QSize(300, 100) << labelIn(LongTitle, true, {8, 8, 120, 20}) << QStringLiteral("px of height");
        QTest::newRow("wrapped, one word wider than the line")
            << QSize(300, 200) << labelIn(QStringLiteral("Supercalifragilistic"), true, {8, 8, 40, 150})
            << QStringLiteral("a word needs");
        // The card is 40 px high, but the label spans y 20 to 60, so it extends 20 px past the
        // card's bottom edge.
        QTest::newRow("outside its card") << QSize(100, 40) << labelIn(QStringLiteral("Short"), false, {8, 20, 80, 40})
                                          << QStringLiteral("lies outside its Card");
        QTest::newRow("elided by hand, no full text")
            << QSize(300, 100) << labelIn(QStringLiteral("Bachelor of Comp\u2026"), false, {8, 8, 200, 40})
            << QStringLiteral("elided without its full text");
        QTest::newRow("elided by the kit's label") << QSize(300, 100) << CardFill([](Card* card) {
            auto* label = new Label(LongTitle, Label::Role::BodyStrong, card);
            label->setElided(true);
            label->setGeometry(8, 8, 120, 40);
        }) << QString();
        QTest::newRow("button narrower than its label") << QSize(300, 100) << CardFill([](Card* card) {
            auto* button =
                new Button(QStringLiteral("Get Started"), Button::Kind::Filled, QStringLiteral("getStarted"), card);
            // The button is set 20 px narrower than its size hint, so its text cannot fit; the
            // message names it by its object name.
            button->setGeometry(8, 8, button->sizeHint().width() - 20, button->sizeHint().height());
        }) << QStringLiteral("Button \"getStarted\"");
        QTest::newRow("button as wide as it asks") << QSize(300, 100) << CardFill([](Card* card) {
            auto* button =
                new Button(QStringLiteral("Get Started"), Button::Kind::Filled, QStringLiteral("getStarted"), card);
            button->setGeometry(QRect(QPoint(8, 8), button->sizeHint()));
        }) << QString();
        // The card is 30 px high and the layout's top and bottom margins take 32 px, so the
        // wrapped label is squeezed below its needed height.
        QTest::newRow("laid out by a card too small for it") << QSize(200, 30) << CardFill([](Card* card) {
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(16, 16, 16, 16);
            auto* label = new Label(LongTitle, Label::Role::BodyStrong, card);
            label->setWordWrap(true);
            column->addWidget(label);
        }) << QStringLiteral("Label");
    }
    void labelsInCards() {
        QFETCH(QSize, cardSize);
        QFETCH(CardFill, fill);
        QFETCH(QString, found);
        CardWindow f(cardSize, fill);
        const QStringList clipped = clippedTexts(&f.window);
        if (found.isEmpty()) {
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        } else {
            // Exactly one message is expected, so a second widget clipped by accident also fails
            // the row.
            QCOMPARE(clipped.size(), 1);
            QVERIFY2(clipped.first().contains(found), qPrintable(clipped.first()));
        }
    }

    // A title bar's title is cut with "…" and keeps its whole text at hand; anything else cut in a bar is found.
    void titleBars() {
        QWidget window;
        window.resize(420, 200);
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new TitleBar(LongTitle + QStringLiteral(" Semesters"), &window);
        bar->addAction(QStringLiteral("search"), QStringLiteral("Search"), QStringLiteral("searchButton"));
        layout->addWidget(bar);
        layout->addStretch();
        window.show();
        // Waits until the window is actually shown, so the bar has laid out and elided its title
        // before the title's text is read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* title = bar->findChild<QLabel*>(QStringLiteral("titleBarTitle"));
        QVERIFY(title);
        // The title at 420 px cannot hold the long text, so the bar must have elided it with
        // U+2026.
        QVERIFY2(title->text().endsWith(QChar(0x2026)), qPrintable(title->text()));
        QCOMPARE(title->toolTip(), bar->title());
        QCOMPARE(title->accessibleName(), bar->title());
        QVERIFY2(clippedTexts(&window).isEmpty(), qPrintable(clippedTexts(&window).join(QLatin1Char('\n'))));

        // A fixed 60 px width is far too narrow for the long title, and unlike the bar's own title
        // this label keeps no full text.
        auto* status = new QLabel(LongTitle, bar);
        status->setObjectName(QStringLiteral("status"));
        status->setFixedWidth(60);
        bar->addLeadingWidget(status);
        // Lets the bar lay itself out again with the new widget before the second scan.
        QCoreApplication::processEvents();
        const QStringList clipped = clippedTexts(&window);
        // Only the added label is reported; the elided bar title still is not.
        QCOMPARE(clipped.size(), 1);
        QVERIFY2(clipped.first().contains(QLatin1String("\"status\"")), qPrintable(clipped.first()));
    }

    // Characters no installed font can draw show as boxes; Hindi in the theme's font does not.
    void missingGlyphs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("boxes");
        const QString hindi = QStringLiteral("इकाई 2 संख्या पद्धतियाँ");
        QTest::newRow("latin") << QStringLiteral("Unit 1: Introduction") << false << false;
        QTest::newRow("devanagari") << hindi << false << false;
        QTest::newRow("devanagari, bold") << hindi << true << false;
        // The row's name says no font has this code point, so exactly one box-drawn text is
        // expected.
        QTest::newRow("a character no font has") << QStringLiteral("Unit \u0378") << false << true;
    }

    void missingGlyphs() {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(bool, boxes);
        QWidget window;
        window.resize(400, 100);
        // The bold rows use the BodyStrong role, so a heavier face of the same font must also have
        // the glyphs.
        auto* label = new Label(text, bold ? Label::Role::BodyStrong : Label::Role::Body, &window);
        label->setObjectName(QStringLiteral("unitTitle"));
        label->setGeometry(8, 8, 380, 40);
        window.show();
        // Expects one entry when `boxes` is set and none otherwise.
        QCOMPARE(textsWithMissingGlyphs(&window).size(), boxes ? 1 : 0);
    }

    // Only cards, grids, empty-state messages and title bars are checked.
    void labelsElsewhereAreLeftAlone() {
        QWidget window;
        window.resize(400, 400);
        auto* label = new QLabel(LongTitle, &window);
        // A 40×10 box clearly cuts the long title, so an empty result shows the label is skipped
        // because it sits outside any checked container.
        label->setGeometry(8, 8, 40, 10);
        window.show();
        QVERIFY(clippedTexts(&window).isEmpty());
    }

    // A grid with an aspect ratio grows the row whose card needs more height, so its title is never cut.
    void gridRowsGrowForTheirContent() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* grid = new ResponsiveGrid;
        // The callback ignores the width it is given, so the grid always has two columns.
        grid->setColumnsFunction([](int) { return 2; });
        grid->setAspectRatio(1.5);
        for (const QString& title : {LongTitle, QStringLiteral("Short")}) {
            auto* card = new Card;
            auto* inner = new QVBoxLayout(card);
            inner->setContentsMargins(16, 16, 16, 16);
            auto* label = new Label(title, Label::Role::BodyStrong, card);
            label->setWordWrap(true);
            inner->addWidget(label);
            grid->addWidget(card);
        }
        column->addWidget(grid);
        column->addStretch();
        window.resize(300, 800);
        window.show();
        QCoreApplication::processEvents();
        // Width of one column: the window's 300 px minus the layout's left and right margins and
        // 16 px, halved; for example, with 9 px margins it is (300 − 18 − 16) / 2 = 133 px, and
        // the height from the aspect ratio alone is qRound(133 / 1.5) = 89 px.
        const int cell = (300 - 2 * column->contentsMargins().left() - 16) / 2;
        // The long title needs more height than the aspect ratio gives, so its card must be taller
        // than that value.
        QVERIFY(grid->widgetAt(0)->height() > qRound(cell / 1.5));
        // Both cards share a row, so the short card is stretched to the same height as the long
        // one.
        QCOMPARE(grid->widgetAt(1)->height(), grid->widgetAt(0)->height());
        QVERIFY2(clippedTexts(&window).isEmpty(), qPrintable(clippedTexts(&window).join(QLatin1Char('\n'))));
    }
};

// Creates the application object that `qApp` and the widgets need, then runs each private slot in
// order, with the data rows for the data-driven ones.
QTEST_MAIN(TestLayoutCheck)
#include "tst_LayoutCheck.moc"
