/*
 * Widget tests for the UI kit: what screen readers get from the controls, how pixels are scaled
 * for a device ratio, how components are laid out, and how they handle mouse, keyboard and timers.
 * initTestCase applies the theme once to the whole application before any test runs. Tests that
 * read colours or focus then compare pixels against Tokens values. Most tests show a window and
 * wait until it is exposed or active before grabbing pixels, moving focus or reading geometry,
 * because layout, focus and painting settle only on a shown window. The contrast helper measures
 * focus rings with the WCAG ratio.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/OffThread.h"
#include "platform/ui/BottomNavigationBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/Icon.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/NavigationRail.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Scrim.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each sRGB channel (0..1) is linearised, then the channels are weighted
    // green, then red, then blue.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            // Low channel values are on the linear segment; the rest follow the 2.4 power curve.
            // White gives 1.0 and black gives 0.0.
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Putting the larger luminance on top makes the ratio at least 1, whatever the argument order.
    // Equal colours give 1, and white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class UiKitComponentsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot. Later tests compare grabbed pixels and the style sheet
    // against Tokens, so the application must already carry the theme.
    void initTestCase() { Theme::apply(*qApp); }

    // What a screen reader gets from the hand-drawn controls: the role of what they are, a press action
    // that does what a click does, no name for icon glyphs, selected destinations.
    void handDrawnControlsAreUsableByReaders() {
        // Children are created through the layout and show with the window, so their accessible
        // interfaces reflect a live widget tree.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* card = new Card;
        card->setAccessibleName(QStringLiteral("Assignments"));
        column->addWidget(card);
        auto* rail = new NavigationRail;
        rail->addDestination(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("homeDestination"));
        QAbstractButton* updates =
            rail->addDestination(QStringLiteral("update"), QStringLiteral("Updates"), QStringLiteral("updates"));
        // Selecting index 1 makes the "updates" destination the current one, so its tab must
        // report the selected state.
        rail->setCurrentIndex(1);
        column->addWidget(rail);
        auto* icon = new IconLabel(QStringLiteral("expand_more"));
        column->addWidget(icon);
        auto* page = new ScrollPage;
        column->addWidget(page);
        window.show();

        QAccessibleInterface* cardReader = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(cardReader->role(), QAccessible::Button);
        QCOMPARE(cardReader->text(QAccessible::Name), QStringLiteral("Assignments"));
        QVERIFY(cardReader->actionInterface());
        QVERIFY(cardReader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy clicked(card, &Card::clicked);
        // The reader's press action has to emit clicked exactly once, the same as a mouse click.
        cardReader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);

        // A card that is not interactive reads as a plain group and no longer offers a press
        // action. The role is re-queried from the same interface, so it changes live.
        card->setInteractive(false);
        QCOMPARE(cardReader->role(), QAccessible::Grouping);
        QVERIFY(!cardReader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(updates);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QVERIFY(tab->state().selected);
        // Moving the selection to index 0 must clear the selected state of the tab that was
        // current before.
        rail->setCurrentIndex(0);
        QVERIFY(!tab->state().selected);

        // An icon label gives readers no name, so the icon name string is not read out.
        QVERIFY(QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name).isEmpty());
        // The scroll page itself takes no focus, so Tab passes straight to its contents.
        QCOMPARE(page->focusPolicy(), Qt::NoFocus);
    }

    // The university logo keeps its detail at 200 %: drawn from enough pixels, not blown up.
    void picturesAreScaledForThePixelDensity() {
        // A 48×48 logical size at ratio 2 yields 96×96 device pixels with the ratio stored, so it
        // lays out as 48×48 again.
        const QPixmap logo = Picture::scaled(QStringLiteral(":/assets/darnu.png"), {48, 48}, 2.0);
        QCOMPARE(logo.size(), QSize(96, 96));
        QCOMPARE(logo.devicePixelRatio(), 2.0);
        QCOMPARE(logo.deviceIndependentSize(), QSizeF(48, 48));
    }

    // Decoded on a worker, the picture is the one decoded on demand.
    void prefetchedPictureMatchesADecodedOne() {
        const QString logo = QStringLiteral(":/assets/darnu.png");
        // The same request is made twice, so a duplicate prefetch of one key must be harmless.
        Picture::prefetch(logo, {40, 40}, 3.0);
        Picture::prefetch(logo, {40, 40}, 3.0);
        // Waits for the worker decodes. processEvents then delivers anything the workers posted
        // back to this thread before scaled() is asked.
        parsingPool().waitForDone();
        QCoreApplication::processEvents();
        // 40 × 3.0 gives 120 device pixels per side.
        const QPixmap prefetched = Picture::scaled(logo, {40, 40}, 3.0);
        QCOMPARE(prefetched.size(), QSize(120, 120));
        QCOMPARE(prefetched.devicePixelRatio(), 3.0);
        // The reference is decoded directly with the same smooth, aspect-keeping scale. It is
        // converted to the prefetched image's format so that equality compares pixels, not
        // formats.
        const QImage decoded = QImage(logo)
                                   .scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(prefetched.toImage().format());
        QImage shown = prefetched.toImage();
        // The reference image has ratio 1, so the prefetched copy is set to 1 as well before the
        // two are compared.
        shown.setDevicePixelRatio(1);
        QCOMPARE(shown, decoded);
    }

    // The leading icon of a search field is a picture, not a nameless button.
    void searchFieldIconIsNoButton() {
        SearchField field(QStringLiteral("Search posts"), QStringLiteral("search"));
        field.show();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&field);
        // The field takes its accessible name from the text passed as the first argument.
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Search posts"));
        for (int i = 0; i < reader->childCount(); ++i) {
            QAccessibleInterface* child = reader->child(i);
            // Hidden children are skipped; only what is on screen must not be an unnamed button.
            if (child->state().invisible)
                continue;
            const bool button = child->role() == QAccessible::Button;
            QVERIFY2(!button || !child->text(QAccessible::Name).isEmpty(), "a nameless button in the field");
        }
    }

    // The show/hide toggle of a password field is a button of its own: Tab reaches it from the field,
    // Space shows the password, and a reader hears "Show password" checked or not.
    void passwordToggleWorksByKeyboardAndReader() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new TextField(QStringLiteral("Password"), QStringLiteral("passwordField"));
        field->setPasswordMode(true);
        column->addWidget(field);
        auto* after = new QPushButton(QStringLiteral("Next"));
        column->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit* edit = field->edit();
        edit->setText(QStringLiteral("s3cret"));
        // Masked display shows one U+2022 bullet for each of the six typed characters.
        QCOMPARE(edit->displayText(), QString(6, QChar(0x2022)));

        edit->setFocus(Qt::TabFocusReason);
        // Tab from the edit must land on the reveal button, so the toggle comes right after the
        // edit in the focus chain.
        QTest::keyClick(edit, Qt::Key_Tab);
        QWidget* toggle = QApplication::focusWidget();
        QVERIFY(toggle);
        QCOMPARE(toggle, static_cast<QWidget*>(field->revealButton()));
        QVERIFY2(edit->rect().contains(toggle->geometry()), "the toggle sits inside the field");
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toggle);
        // Read as a checkable check box, the toggle reports its shown or hidden state instead of
        // being a bare push button.
        QCOMPARE(reader->role(), QAccessible::CheckBox);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Show password"));
        QVERIFY(reader->state().checkable);
        QVERIFY(!reader->state().checked);

        // Space reveals the text, sets the checked state and switches the tooltip to the opposite
        // action.
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(edit->displayText(), QStringLiteral("s3cret"));
        QVERIFY(reader->state().checked);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Hide password"));

        // The reader's toggle action does what Space does, masking the text again and clearing
        // checked.
        reader->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(edit->displayText(), QString(6, QChar(0x2022)));
        QVERIFY(!reader->state().checked);

        // A click leaves the typing where it was.
        edit->setFocus(Qt::MouseFocusReason);
        // After the click the text is shown (Normal echo) while the focus stays in the edit.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);

        toggle->setFocus(Qt::TabFocusReason);
        // Tab from the toggle moves on to the Next button, so the toggle does not trap the focus.
        QTest::keyClick(toggle, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(after));
    }

    // The focus ring of a check box stands out from what it sits on (at least 3:1), on light
    // surfaces and on the sign-in screen's dark gradient, and shows only with the focus.
    void checkBoxFocusRingStandsOut_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("onColor");
        // The light row uses the default colours. The dark row turns on the check box's on-colour
        // mode, which is meant for dark grounds.
        QTest::newRow("light surface") << Tokens::surface << false;
        QTest::newRow("dark gradient") << Tokens::primaryNight << true;
    }

    void checkBoxFocusRingStandsOut() {
        QFETCH(QColor, ground);
        QFETCH(bool, onColor);
        QWidget window;
        // Without auto-fill the grab would not paint the ground colour behind the box, and the
        // contrast check would measure the wrong background.
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, ground);
        window.setPalette(palette);
        auto* column = new QVBoxLayout(&window);
        auto* box = new CheckBox(QStringLiteral("I accept"), QStringLiteral("acceptBox"));
        box->setOnColor(onColor);
        column->addWidget(box);
        auto* next = new QPushButton(QStringLiteral("Next"));
        column->addWidget(next);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts on Next, so the first measurement is taken with the box unfocused.
        next->setFocus(Qt::TabFocusReason);

        // The middle of the box's left edge, where a ring runs.
        const auto edgeContrast = [&] {
            const QImage image = window.grab().toImage();
            // One pixel inside the box's left edge, at half its height, in window coordinates.
            const QPoint edge = box->geometry().topLeft() + QPoint(1, box->height() / 2);
            return contrast(image.pixelColor(edge), ground);
        };
        // Below 1.2:1 the pixel is practically the ground colour, meaning no ring is drawn without
        // focus.
        QVERIFY2(edgeContrast() < 1.2, "a ring without the focus");
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
        // With focus the ring must reach 3:1 against the ground; the measured ratio is put in the
        // failure message.
        QVERIFY2(edgeContrast() >= 3.0, qPrintable(QStringLiteral("ring contrast %1").arg(edgeContrast())));
    }

    // A message shown for a moment is announced and never covers the buttons at the foot of a screen.
    void messageBarKeepsClearOfButtons() {
        Navigator navigator;
        navigator.resize(420, 700);
        auto* screen = new Screen;
        auto* column = new QVBoxLayout(screen);
        column->addStretch();
        auto* share = new Button(QStringLiteral("Share"), Button::Kind::Outlined, QStringLiteral("share"));
        column->addWidget(share);
        navigator.push(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // The bar is shown for the screen, but it is placed in the navigator (see the parent check
        // in the next test).
        MessageBar* bar = MessageBar::show(screen, QStringLiteral("Starting download, Please wait!"));
        QCOMPARE(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::AlertMessage);
        // Waits out the entry motion plus a margin, so the geometry read is the final resting
        // place.
        QTest::qWait(Tokens::mediumMotion + 100);
        // The button's rectangle is mapped into navigator coordinates, the same coordinates as the
        // bar's geometry.
        const QRect shareArea(share->mapTo(&navigator, QPoint(0, 0)), share->size());
        QVERIFY2(!bar->geometry().intersects(shareArea), "the message covers the button");
        // The message still sits in the lower half of the window; it is lifted over the button,
        // not moved to the top.
        QVERIFY(bar->geometry().bottom() > navigator.height() / 2);
    }

    void messageBarLeavesAfterItsDuration() {
        Navigator navigator;
        navigator.resize(600, 400);
        auto* screen = new Screen;
        navigator.push(screen);
        navigator.show();

        // A 60 ms duration keeps the test short. QPointer turns null when the bar is deleted, so
        // expiry must destroy it, not just hide it.
        QPointer<MessageBar> bar = MessageBar::show(screen, QStringLiteral("Copied to clipboard"), {.durationMs = 60});
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), &navigator);
        QCOMPARE(bar->text(), QStringLiteral("Copied to clipboard"));
        // current() reports the bar shown for this screen, and nullptr once it is gone.
        QCOMPARE(MessageBar::current(screen), bar.data());
        QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 3000);
        QCOMPARE(MessageBar::current(screen), nullptr);

        // The default stays much longer than that.
        QPointer<MessageBar> lasting = MessageBar::show(screen, QStringLiteral("Downloading a.pdf"));
        // After 400 ms a bar with the default duration must still exist.
        QTest::qWait(400);
        QVERIFY(!lasting.isNull());
        // A newer message replaces it.
        MessageBar* newer = MessageBar::show(screen, QStringLiteral("Could not launch x"));
        QCOMPARE(MessageBar::current(screen), newer);
        QTRY_VERIFY(lasting.isNull());
    }

    void messageBarKeepsAboveTheBottomBar() {
        Navigator navigator;
        navigator.resize(500, 700);
        auto* screen = new Screen;
        auto* column = new QVBoxLayout(screen);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto* bottomBar = new BottomNavigationBar(screen);
        bottomBar->addDestination(QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("homeTab"));
        column->addWidget(bottomBar);
        navigator.push(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        QPointer<MessageBar> bar = MessageBar::show(screen, QStringLiteral("Saved"));
        // Top of the bottom bar in navigator coordinates.
        const int barTop = bottomBar->mapTo(&navigator, QPoint(0, 0)).y();
        // The bar's bottom must end above the bottom bar and within 40 px of it. QTRY retries
        // while the bar animates into place.
        QTRY_VERIFY(bar->geometry().bottom() < barTop && bar->geometry().bottom() > barTop - 40);
    }

    void gridColumnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The columns function switches at >600, so 600 still gives 2 and 601 gives 4.
        QTest::newRow("600 gives 2") << 600 << 2;
        QTest::newRow("601 gives 4") << 601 << 4;
        QTest::newRow("narrow") << 320 << 2;
    }
    void gridColumnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        ResponsiveGrid grid;
        grid.setColumnsFunction([](int w) { return w > 600 ? 4 : 2; });
        grid.setMargins(16);
        grid.setAspectRatio(1.5);
        for (int i = 0; i < 6; ++i)
            grid.addWidget(new QWidget);
        grid.show();
        // The height is taken from heightForWidth, so every row fits and the geometry checks below
        // see the full layout.
        grid.resize(width, grid.heightForWidth(width));

        QCOMPARE(grid.columnCount(), columns);
        // Cell width is the width less two 16 px margins and the gaps between columns, divided by
        // the column count. For 600: (600 − 32 − 16) / 2 = 276. For 601: (601 − 32 − 48) / 4 =
        // 130. For 320: (320 − 32 − 16) / 2 = 136.
        const int cell = (width - 32 - (columns - 1) * 16) / columns;
        // The widget after the first row starts the second row at the left margin.
        QWidget* firstOfRow2 = grid.widgetAt(columns);
        // The row height is the cell width over the 1.5 aspect ratio, rounded. For 600: 276 / 1.5
        // = 184, so the second row starts at 16 + 184 + 16 = 216.
        QCOMPARE(firstOfRow2->geometry(), QRect(16, 16 + qRound(cell / 1.5) + 16, cell, qRound(cell / 1.5)));
        // QRect::right() is inclusive, hence the −1. For 600 the first row ends at 16 + 552 + 16 −
        // 1 = 583.
        QCOMPARE(grid.widgetAt(columns - 1)->geometry().right(), 16 + columns * cell + (columns - 1) * 16 - 1);
        // Ceiling division: six widgets give 3 rows at 2 columns and 2 rows at 4 columns.
        const int rows = (6 + columns - 1) / columns;
        // For 600: 32 + 3 × 184 + 2 × 16 = 616.
        QCOMPARE(grid.heightForWidth(width), 32 + rows * qRound(cell / 1.5) + (rows - 1) * 16);
    }

    // The grid hears of a deleted card while the card is half destroyed (no
    // longer a QWidget); under UBSan a cast to QWidget there is reported.
    void gridForgetsADeletedCard() {
        ResponsiveGrid grid;
        grid.setColumnsFunction([](int) { return 2; });
        for (int i = 0; i < 3; ++i)
            grid.addWidget(new QWidget);
        QWidget* last = grid.widgetAt(2);
        // The widget is deleted directly, without removing it from the grid, so the grid has to
        // notice the destruction itself.
        delete grid.widgetAt(0);
        QCOMPARE(grid.count(), 2);
        // The widgets after the deleted one move up one index.
        QCOMPARE(grid.widgetAt(1), last);
    }

    void elidedLabelFollowsItsWidthAndText() {
        QWidget window;
        auto* label =
            new Label(QStringLiteral("Question about the term-end examination dates"), Label::Role::Body, &window);
        label->setElided(true);
        label->setGeometry(0, 0, 60, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Casting to QLabel reads the text actually displayed, while Label::text() returns the
        // full text, as the comparisons below show.
        const QString cut = static_cast<QLabel*>(label)->text();
        // At 60 px the shown text must end with an ellipsis (U+2026) and be shorter than the full
        // text.
        QVERIFY2(cut.endsWith(QChar(0x2026)) && cut.size() < label->text().size(), qPrintable(cut));
        // While the text is cut, the tooltip carries the whole text.
        QCOMPARE(label->toolTip(), label->text());
        // Wide enough: the whole text, no tooltip.
        label->resize(label->sizeHint().width() + 10, 30);
        QCOMPARE(static_cast<QLabel*>(label)->text(), label->text());
        QVERIFY(label->toolTip().isEmpty());
        // A longer text at the same width is cut again.
        label->setText(label->text() + QStringLiteral(" and the results of the previous term"));
        QVERIFY(static_cast<QLabel*>(label)->text().endsWith(QChar(0x2026)));
        QCOMPARE(label->toolTip(), label->text());
        // A larger font at the same width no longer fits either.
        label->setText(QStringLiteral("Short"));
        label->resize(label->sizeHint().width(), 30);
        QCOMPARE(static_cast<QLabel*>(label)->text(), QStringLiteral("Short"));
        label->setRole(Label::Role::Headline);
        // The width stays the same, so the larger headline font alone must cause the text to be
        // cut.
        QVERIFY(static_cast<QLabel*>(label)->text().endsWith(QChar(0x2026)));
        // Hidden, then shown at a width it has not been cut for.
        window.hide();
        label->setText(QStringLiteral("Question about the term-end examination dates"));
        label->resize(60, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The text and width changed while the window was hidden, so eliding has to be redone when
        // it is shown again.
        QVERIFY(static_cast<QLabel*>(label)->text().endsWith(QChar(0x2026)));
    }

    void ampersandShownLiterally() {
        const QString text = QStringLiteral("Books & Syllabus");
        Button button(text, Button::Kind::Filled, QStringLiteral("books"));
        Navigator navigator;
        auto* drawer = new Drawer(&navigator);
        QAbstractButton* item = drawer->addItem(QStringLiteral("info"), text, QStringLiteral("item"));
        auto* dialog = new Dialog(&navigator, QStringLiteral("Title"));
        Button* dialogButton = dialog->addButton(text, Dialog::Role::Accept);
        NavigationRail rail;
        QAbstractButton* destination = rail.addDestination(QStringLiteral("home"), text, QStringLiteral("dest"));

        // Four places that make buttons from a caller's text: a plain button, a drawer item, a
        // dialog button and a rail destination.
        const QList<QAbstractButton*> buttons{&button, item, dialogButton, destination};
        for (QAbstractButton* b : buttons) {
            // Qt would read a single "&" as a mnemonic and hide it.
            QCOMPARE(b->text(), QStringLiteral("Books && Syllabus"));
            // With the ampersand doubled, no mnemonic key is taken from the text.
            QVERIFY(QKeySequence::mnemonic(b->text()).isEmpty());
            // Readers get the text as written, with a single ampersand.
            QCOMPARE(b->accessibleName(), text);
        }
        // label() returns the caller's text, not the escaped form.
        QCOMPARE(button.label(), text);
    }

    void cardClickAndLongPress_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("longPresses");
        QTest::newRow("click") << QStringLiteral("click") << 1 << 0;
        // Holding, a right click and the menu key all count as a long press, and none of them also
        // counts as a click.
        QTest::newRow("press and hold") << QStringLiteral("hold") << 0 << 1;
        QTest::newRow("right click") << QStringLiteral("right") << 0 << 1;
        QTest::newRow("menu key") << QStringLiteral("menu") << 0 << 1;
        QTest::newRow("Enter") << QStringLiteral("enter") << 1 << 0;
        QTest::newRow("Space") << QStringLiteral("space") << 1 << 0;
    }
    void cardClickAndLongPress() {
        QFETCH(QString, gesture);
        QFETCH(int, clicks);
        QFETCH(int, longPresses);
        QWidget window;
        auto* card = new Card(&window);
        card->setGeometry(10, 10, 200, 100);
        // A 40 ms long-press interval makes the hold row fire quickly.
        card->setLongPressInterval(40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(card, &Card::clicked);
        QSignalSpy longPressed(card, &Card::longPressed);
        const QPoint centre(100, 50);

        if (gesture == QLatin1String("click")) {
            QTest::mouseClick(card, Qt::LeftButton, {}, centre);
        } else if (gesture == QLatin1String("hold")) {
            QTest::mousePress(card, Qt::LeftButton, {}, centre);
            // The button stays down until the long-press timer fires. The release that follows
            // must not add a click.
            QTRY_COMPARE(longPressed.count(), 1);
            QTest::mouseRelease(card, Qt::LeftButton, {}, centre);
        } else if (gesture == QLatin1String("right") || gesture == QLatin1String("menu")) {
            const auto reason =
                gesture == QLatin1String("right") ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard;
            // The same context-menu event is sent with a mouse or a keyboard reason; both must
            // give one long press.
            QContextMenuEvent event(reason, centre, card->mapToGlobal(centre));
            QApplication::sendEvent(card, &event);
        } else {
            // Keys go to the focused widget, so the card takes focus before Enter or Space.
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, gesture == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Space);
        }
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(longPressed.count(), longPresses);
    }

    void cardPressDraggedOffIsNoClick() {
        QWidget window;
        auto* card = new Card(&window);
        card->setGeometry(0, 0, 200, 100);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(card, &Card::clicked);
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(50, 50));
        // The release happens at (300, 250), outside the 200×100 card but inside the 400×300
        // window, so dragging off the card cancels the click.
        QTest::mouseMove(card, QPoint(300, 250));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(300, 250));
        QCOMPARE(clicked.count(), 0);
    }

    void pullDownFromACardRefreshes() {
        auto* page = new ScrollPage;
        auto* card = new Card;
        card->setMinimumHeight(80);
        page->contentLayout()->addWidget(card);
        page->contentLayout()->addStretch();
        // The pull wrapper holds the scroll page, and drags that start on a card inside it still
        // drive the pull.
        PullToRefresh pull(page);
        pull.resize(400, 500);
        pull.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pull));
        QSignalSpy refresh(&pull, &PullToRefresh::refreshRequested);

        // A short pull springs back.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(50, 20));
        // A 40 px drag is expected to spring back without a refresh.
        QTest::mouseMove(card, QPoint(50, 60));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(50, 60));
        QCOMPARE(refresh.count(), 0);

        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(50, 20));
        // Moves in 20 px steps from 40 up to 20 + 2 × threshold + 20. The drag ends 2 × threshold
        // + 20 px below the press point.
        for (int y = 40; y <= 20 + 2 * PullToRefresh::threshold + 20; y += 20)
            QTest::mouseMove(card, QPoint(50, y));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(50, 20 + 2 * PullToRefresh::threshold + 20));
        QCOMPARE(refresh.count(), 1);
        // Refreshing stays on after the release until finish() is called.
        QVERIFY(pull.isRefreshing());
        pull.finish();
        QVERIFY(!pull.isRefreshing());
    }

    void iconsRenderSharpAtTheDeviceRatio() {
        // An empty family would mean the icon font did not load, so glyph names would render as
        // text.
        QVERIFY(!Icon::fontFamily().isEmpty());
        // 24 logical pixels at ratio 2 give a 48×48 pixmap.
        const QPixmap pixmap = Icon::pixmap(QStringLiteral("cloud_off"), 24, Qt::black, 2.0);
        QCOMPARE(pixmap.size(), QSize(48, 48));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage image = pixmap.toImage();
        // Counts pixels more than half opaque out of 48 × 48 = 2304.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        // One glyph covers a good part of the square; a word in a fallback font would be a thin line.
        QVERIFY2(inked > 300, qPrintable(QString::number(inked)));
    }

    // Icons are drawn once, yet each name, size, colour and ratio keeps its own picture.
    void iconsDrawnOnceKeepTheirLook() {
        const QPixmap red = Icon::pixmap(QStringLiteral("home"), 24, Qt::red, 1.0);
        // Equal arguments return the same cached pixmap, as the matching cacheKey shows.
        QCOMPARE(Icon::pixmap(QStringLiteral("home"), 24, Qt::red, 1.0).cacheKey(), red.cacheKey());
        // Returns the colour of the first fully opaque pixel, or an invalid QColor if there is
        // none.
        const auto inkOf = [](const QPixmap& pixmap) {
            const QImage image = pixmap.toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255)
                        return QColor(image.pixel(x, y));
            return QColor();
        };
        QCOMPARE(inkOf(red), QColor(Qt::red));
        QCOMPARE(inkOf(Icon::pixmap(QStringLiteral("home"), 24, Qt::blue, 1.0)), QColor(Qt::blue));
        // The size and the ratio are both part of the cache key, so each gets a pixmap of its own
        // size: 32 at ratio 1, and 24 × 2 = 48.
        QCOMPARE(Icon::pixmap(QStringLiteral("home"), 32, Qt::red, 1.0).size(), QSize(32, 32));
        QCOMPARE(Icon::pixmap(QStringLiteral("home"), 24, Qt::red, 2.0).size(), QSize(48, 48));
        // A different glyph name must not reuse the cached "home" picture.
        QVERIFY(Icon::pixmap(QStringLiteral("search"), 24, Qt::red, 1.0).toImage() != red.toImage());
    }

    void styleSheetHoldsOnlyWholeColours() {
        const QString css = Theme::styleSheet();
        // Any '@' left over would be a token name that was never replaced by its colour.
        QVERIFY(!css.contains(QLatin1Char('@')));
        // A token name that begins with another one must not leave its tail after the colour.
        const QRegularExpressionMatch glued = QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}\\w")).match(css);
        QVERIFY2(!glued.hasMatch(), qPrintable(glued.captured()));
    }

    void filledIconButtonLightensWhileDisabled() {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* enabled = new IconButton(QStringLiteral("send"), QStringLiteral("Send"), QStringLiteral("on"), &window);
        auto* disabled = new IconButton(QStringLiteral("send"), QStringLiteral("Send"), QStringLiteral("off"), &window);
        for (IconButton* button : {enabled, disabled}) {
            button->setFilled(true);
            row->addWidget(button);
        }
        // Both buttons are identical and filled, so the only difference between them is the
        // enabled state.
        disabled->setEnabled(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        // Inside the disc, clear of the glyph.
        const auto discAt = [&image](const QWidget* button) {
            // Eight pixels in from the left edge, at vertical centre, in window coordinates, since
            // the grab is of the whole window.
            return image.pixelColor(button->geometry().left() + 8, button->geometry().center().y());
        };
        // The colours must match exactly: primary when enabled, primaryLight when disabled.
        QCOMPARE(discAt(enabled), Tokens::primary);
        QCOMPARE(discAt(disabled), Tokens::primaryLight);
    }

    void scrimCoversItsParentAndBlocksWhenAsked_data() {
        QTest::addColumn<bool>("blocks");
        // Block must swallow clicks on the widgets below; pass-through must let them through.
        QTest::newRow("block") << true;
        QTest::newRow("pass through") << false;
    }

    void scrimCoversItsParentAndBlocksWhenAsked() {
        QFETCH(bool, blocks);
        QWidget window;
        window.resize(300, 200);
        auto* under = new QPushButton(QStringLiteral("Under"), &window);
        under->setGeometry(10, 10, 100, 40);
        auto* scrim =
            new Scrim(&window, Tokens::busyScrimOpacity, blocks ? Scrim::Input::Block : Scrim::Input::PassThrough);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window is resized after showing, so the scrim has to follow its parent's size, not
        // just take it once. QTRY waits for it.
        window.resize(400, 260);
        QTRY_COMPARE(scrim->geometry(), window.rect());

        QSignalSpy clicked(under, &QAbstractButton::clicked);
        const QPoint centre = under->geometry().center();
        // The click goes to whatever QWidget::childAt finds at the button's centre, in that
        // widget's own coordinates. That is the scrim when it blocks and the button when it passes
        // input through.
        QTest::mouseClick(window.childAt(centre), Qt::LeftButton, {}, window.childAt(centre)->mapFrom(&window, centre));
        QCOMPARE(clicked.size(), blocks ? 0 : 1);
        // The point (250, 200) lies in the area added by the resize, so the scrim must cover it
        // too. The expected red value corresponds to a black scrim over white: were the opacity
        // 0.4, red would be 153 ± 2.
        const QColor dimmed = window.grab().toImage().pixelColor(250, 200);
        QVERIFY2(qAbs(dimmed.red() - qRound(255 * (1 - Tokens::busyScrimOpacity))) <= 2, qPrintable(dimmed.name()));
    }

    void scaffoldStacksTitleBarBarsAndBody() {
        Screen screen;
        screen.resize(500, 400);
        auto* scaffold = new Scaffold(&screen, QStringLiteral("Title"));
        auto* search = new SearchField(QString(), QStringLiteral("search"));
        scaffold->addSearchBar(search);
        auto* body = new QWidget;
        scaffold->setBody(body);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        TitleBar* bar = scaffold->titleBar();
        QCOMPARE(bar->title(), QStringLiteral("Title"));
        // The title bar spans the full width at the top and is titleBarHeight tall.
        QCOMPARE(bar->geometry(), QRect(0, 0, 500, Tokens::titleBarHeight));
        // The search bar is inset by the spacing token on the left and below the title bar.
        QCOMPARE(search->mapTo(&screen, QPoint(0, 0)),
                 QPoint(Tokens::spacing, Tokens::titleBarHeight + Tokens::spacing));
        QCOMPARE(search->width(), 500 - 2 * Tokens::spacing);
        // Mapping (0, height) gives the first row below the search bar. The body starts 8 px under
        // it.
        QCOMPARE(body->y(), search->mapTo(&screen, QPoint(0, search->height())).y() + 8);
        // The body reaches the bottom of the screen; right() and bottom() are inclusive, hence
        // height − 1.
        QCOMPARE(body->geometry().bottom(), screen.height() - 1);
        QCOMPARE(body->width(), 500);
        Screen bare;
        // A scaffold made without a title has no title bar and returns null.
        QVERIFY(!(new Scaffold(&bare))->titleBar());
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need; the other two tests use the
// GUI-less main.
QTEST_MAIN(UiKitComponentsTest)
#include "tst_UiKitComponents.moc"
