// Real pages and real answers, reached through the window from the home screen on the sample backend:
// a block longer than one page of the repository's lists, Hindi unit titles, long titles in a narrow window, and the
// model's answers as the real API shapes them, shown in the chat.

#include "LayoutCheck.h"
#include "assistant/ChatWidgets.h"
#include "materials/TopicsScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Card.h"
#include "platform/ui/Dialog.h"
#include "support/AppTestSupport.h"
#include "support/LoopbackServer.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <mutex>
#include <string>

namespace {

// Stands in for the model: greets a new chat, then answers every question with the body it was given.
class ModelStandIn final {
public:
    // The handler is registered before start(). The route matches any model name, but only the
    // generateContent action.
    ModelStandIn() {
        m_server.http().Post(R"(/v1beta/models/[^/:]+:generateContent)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 // Only the priming request has no model turn yet.
                                 const bool priming = request.body.find(R"("role":"model")") == std::string::npos;
                                 std::lock_guard lock(m_mutex);
                                 // A request that already carries a model turn gets m_answer
                                 // verbatim, so a test can send any raw JSON shape.
                                 response.set_content(priming ? greeting() : m_answer, "application/json");
                             });
        m_server.start();
    }
    QString base() const { return m_server.url(QString()).toString(QUrl::StripTrailingSlash); }
    // Takes effect from the next request, because the handler reads m_answer under the same mutex.
    void answerWith(const QByteArray& body) {
        std::lock_guard lock(m_mutex);
        m_answer = body.toStdString();
    }

private:
    // chatShowsRealAnswerShapes waits for this text as a new chat's first bubble.
    static std::string greeting() {
        return R"({"candidates":[{"content":{"parts":[{"text":"Hello! Ask me about your course."}],"role":"model"},)"
               R"("finishReason":"STOP"}]})";
    }
    LoopbackServer m_server;
    std::mutex m_mutex;
    // The raw response body. It stays empty until answerWith is called and is sent as it stands.
    std::string m_answer;
};

// Collects the text of every bubble under root in findChildren order, hidden bubbles included.
QStringList bubbleTexts(QWidget* root) {
    QStringList texts;
    for (auto* bubble : root->findChildren<MessageBubble*>())
        texts << bubble->shownText();
    return texts;
}

// Clicks the first shown card named `name`, once the screen has made it.
bool clickCard(SampleApp& app, const QString& name) {
    // Polls for up to 10 s because cards appear only after the screen loads. It matches on
    // accessible name, clicks the first visible match, and returns false on timeout.
    return QTest::qWaitFor(
        [&] {
            for (Card* card : app.navigator()->top()->findChildren<Card*>()) {
                if (card->isVisible() && card->accessibleName() == name) {
                    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
                    return true;
                }
            }
            return false;
        },
        10000);
}

} // namespace

// One SampleApp serves every test and is started once. Each test calls reset() at its start and
// its end, so it begins on home whatever the test before it left.
class TestRealShapes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.settle();
    }

    // The repository lists a block 20 units to a page; a student sees all 22 of the sample's long block.
    void longBlockShowsEveryUnit() {
        m_app.reset();
        QVERIFY(m_app.click(QStringLiteral("booksOption")));
        QTRY_COMPARE(m_app.shownTitle(), QStringLiteral("DARNU Courses"));
        const QList<std::pair<QString, QString>> road = {
            {QStringLiteral("Bachelor Programmes"), QStringLiteral("Bachelor Programmes Courses")},
            {QStringLiteral("Bachelor of Computer Applications (sample)"),
             QStringLiteral("Bachelor of Computer Applications (sample) Semesters")},
            {QStringLiteral("Semester 1"), QStringLiteral("Semester 1 Subjects")},
            {QStringLiteral("SCS-011: Computer Basics"), QStringLiteral("SCS-011: Computer Basics Chapters")},
            {QStringLiteral("Block 3: Practice Set"), QStringLiteral("Block 3: Practice Set Topics")},
        };
        // Each step waits for the new title before clicking the next card, so the card is looked
        // for on the new screen and not on the one still shown.
        for (const auto& [card, title] : road) {
            QVERIFY2(clickCard(m_app, card), qPrintable(card + QStringLiteral(" is not shown")));
            QTRY_COMPARE(m_app.shownTitle(), title);
        }
        auto* topics = qobject_cast<TopicsScreen*>(m_app.navigator()->top());
        QVERIFY(topics);
        QTRY_VERIFY_WITH_TIMEOUT(!topics->isLoading(), 10000);
        // 22 entries, Unit 6 through Unit 27, prove a second repository page was fetched, since
        // one page holds 20. The first and last titles show the order was kept.
        QCOMPARE(topics->shownEntries().size(), 22);
        QCOMPARE(topics->shownEntries().first().title, QStringLiteral("Unit 6: Practice Set"));
        QCOMPARE(topics->shownEntries().last().title, QStringLiteral("Unit 27: Practice Set"));
        // Entries can be known before their cards are built, hence the QTRY on the card count.
        QTRY_COMPARE(topics->findChildren<Card*>(QStringLiteral("topicsCard")).size(), 22);
        m_app.reset();
    }

    // Units with Hindi titles are drawn with Devanagari glyphs, in the font the package depends on, not as boxes.
    void hindiTitlesAreDrawn() {
        m_app.reset();
        QVERIFY(m_app.click(QStringLiteral("booksOption")));
        for (const char* card : {"Bachelor Programmes", "Bachelor of Computer Applications (sample)", "Semester 1",
                                 "SCS-011: Computer Basics", "Block 1: Foundations of Computer Basics"})
            QVERIFY2(clickCard(m_app, QString::fromLatin1(card)), card);
        QTRY_COMPARE(m_app.shownTitle(), QStringLiteral("Block 1: Foundations of Computer Basics Topics"));
        const QString hindi = QStringLiteral("इकाई 2 संख्या पद्धतियाँ");
        QLabel* title = nullptr;
        // Polls until a visible label on the top screen shows exactly the Hindi title. If several
        // match, the last one found is kept.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QLabel* label : m_app.navigator()->top()->findChildren<QLabel*>())
                    if (label->isVisible() && label->text() == hindi)
                        title = label;
                return title != nullptr;
            }(),
            10000);
        const QStringList boxes = textsWithMissingGlyphs(&m_app.window());
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        // A one-line layout in the label's own font shows which font supplies the glyphs after
        // fallback. Each glyph run carries the raw font it was drawn with.
        QTextLayout layout(hindi, title->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun& run : layout.glyphRuns())
            families << run.rawFont().familyName();
        QVERIFY2(families.contains(QStringLiteral("Noto Sans Devanagari")),
                 qPrintable(families.join(QLatin1Char(','))));
        m_app.reset();
    }

    // In a narrow window a long title is cut with "…", the whole of it kept as tooltip and accessible name.
    void narrowTitleBarsElideLongTitles() {
        // The narrow width is set before navigating, so the title bar is laid out narrow from the
        // start.
        m_app.window().resize(420, 800);
        m_app.reset();
        QVERIFY(m_app.click(QStringLiteral("booksOption")));
        QVERIFY(clickCard(m_app, QStringLiteral("Bachelor Programmes")));
        QVERIFY(clickCard(m_app, QStringLiteral("Bachelor of Computer Applications (sample)")));
        const QString full = QStringLiteral("Bachelor of Computer Applications (sample) Semesters");
        QTRY_COMPARE(m_app.shownTitle(), full);
        auto* title = m_app.navigator()->top()->findChild<QLabel*>(QStringLiteral("titleBarTitle"));
        QVERIFY(title);
        QTRY_VERIFY2(title->text().endsWith(QChar(0x2026)), qPrintable(title->text()));
        // The shown text, without its trailing ellipsis, must be a prefix of the full title.
        QVERIFY(full.startsWith(title->text().chopped(1)));
        QCOMPARE(title->toolTip(), full);
        QCOMPARE(title->accessibleName(), full);
        // Widening the window again must bring back the whole title, and it leaves the normal
        // width for the tests that follow.
        m_app.window().resize(1280, 800);
        QTRY_COMPARE(title->text(), full);
        m_app.reset();
    }

    // Three shapes: a thought part that must be dropped while the text parts are joined, a blocked
    // prompt with no candidates that becomes a safety message, and a MAX_TOKENS finish that adds a
    // note about the cut.
    void chatShowsRealAnswerShapes_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("thought part first, then two text parts")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"**Planning** the reply","thought":true},)"
                          R"({"text":"Read the unit first. "},{"text":"Then try the exercises."}],"role":"model"},)"
                          R"("finishReason":"STOP"}]})")
            << QStringLiteral("Read the unit first. Then try the exercises.");
        QTest::newRow("blocked prompt") << QByteArray(R"({"promptFeedback":{"blockReason":"SAFETY"}})")
                                        << QStringLiteral("The answer was withheld by the model's safety filter.");
        QTest::newRow("cut at the length limit")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"Step one: read."}],"role":"model"},)"
                          R"("finishReason":"MAX_TOKENS"}]})")
            << QStringLiteral("Step one: read.\n\n(The answer was cut off here: it reached the model's length limit.)");
    }

    void chatShowsRealAnswerShapes() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        Settings::setForTesting(QStringLiteral("services.gemini_relay"), m_model.base());
        m_model.answerWith(answer);
        m_app.reset();
        QVERIFY(m_app.click(QStringLiteral("aiCard")));
        QTRY_COMPARE(m_app.shownTitle(), QStringLiteral("Tavrin Ai"));
        Screen* chat = m_app.navigator()->top();
        // A chat kept from an earlier row is offered first (after the opening animation); a new one greets.
        const QString hello = QStringLiteral("Hello! Ask me about your course.");
        const auto options = [&] { return m_app.window().findChild<Dialog*>(QStringLiteral("chatOptionsDialog")); };
        QTRY_VERIFY_WITH_TIMEOUT(options() || bubbleTexts(chat).contains(hello), 15000);
        if (Dialog* dialog = options()) {
            for (Button* button : dialog->buttons())
                if (button->text() == QLatin1String("Start New Chat"))
                    QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(bubbleTexts(chat) == QStringList{hello}, 15000);
        }
        QTest::qWait(300);

        auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("messageInput"));
        QVERIFY(input);
        input->setPlainText(QStringLiteral("How do I start?"));
        // Retries for up to 5 s, until m_app.click reports that the send button was clicked.
        QVERIFY(QTest::qWaitFor([&] { return m_app.click(QStringLiteral("sendButton")); }, 5000));
        // qWaitFor is used instead of a QTRY macro so that, on failure, the message lists every
        // bubble text joined by "|".
        const bool answered = QTest::qWaitFor([&] { return bubbleTexts(chat).contains(shown); }, 10000);
        QVERIFY2(answered, qPrintable(bubbleTexts(chat).join(QLatin1Char('|'))));
        // The student's question stays as a bubble of its own beside the answer.
        QVERIFY(bubbleTexts(chat).contains(QStringLiteral("How do I start?")));
        m_app.reset();
    }

private:
    SampleApp m_app;
    ModelStandIn m_model;
};

QTEST_MAIN(TestRealShapes)
#include "tst_RealShapes.moc"
