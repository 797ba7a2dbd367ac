// Real pages and real answers, reached through the window from the home screen on the sample backend:
// the model's answers as the real API shapes them, shown in the chat.

#include "assistant/ChatWidgets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "support/AppTestSupport.h"
#include "support/LoopbackServer.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>

#include <mutex>
#include <string>

namespace {

// Stands in for the model: greets a new chat, then answers every question with the body it was given.
class ModelStandIn final {
public:
    ModelStandIn() {
        m_server.http().Post(R"(/v1beta/models/[^/:]+:generateContent)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 // Only the priming request has no model turn yet.
                                 const bool priming = request.body.find(R"("role":"model")") == std::string::npos;
                                 std::lock_guard lock(m_mutex);
                                 response.set_content(priming ? greeting() : m_answer, "application/json");
                             });
        m_server.start();
    }
    QString base() const { return m_server.url(QString()).toString(QUrl::StripTrailingSlash); }
    void answerWith(const QByteArray& body) {
        std::lock_guard lock(m_mutex);
        m_answer = body.toStdString();
    }

private:
    static std::string greeting() {
        return R"({"candidates":[{"content":{"parts":[{"text":"Hello! Ask me about your course."}],"role":"model"},)"
               R"("finishReason":"STOP"}]})";
    }
    LoopbackServer m_server;
    std::mutex m_mutex;
    std::string m_answer;
};

QStringList bubbleTexts(QWidget* root) {
    QStringList texts;
    for (auto* bubble : root->findChildren<MessageBubble*>())
        texts << bubble->shownText();
    return texts;
}

} // namespace

class TestRealShapes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.settle();
    }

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
        Settings::setForTesting(QStringLiteral("services.gemini_api"), m_model.base());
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
        QVERIFY(QTest::qWaitFor([&] { return m_app.click(QStringLiteral("sendButton")); }, 5000));
        const bool answered = QTest::qWaitFor([&] { return bubbleTexts(chat).contains(shown); }, 10000);
        QVERIFY2(answered, qPrintable(bubbleTexts(chat).join(QLatin1Char('|'))));
        QVERIFY(bubbleTexts(chat).contains(QStringLiteral("How do I start?")));
        m_app.reset();
    }

private:
    SampleApp m_app;
    ModelStandIn m_model;
};

QTEST_MAIN(TestRealShapes)
#include "tst_RealShapes.moc"
