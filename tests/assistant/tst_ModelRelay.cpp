// The assistant's real model client against the real relay: functions/ in the Functions emulator, with the
// official Auth and Firestore emulators and a Gemini stand-in behind it.
#include "assistant/GeminiClient.h"
#include "cloud/EnvVariables.h"
#include "platform/BoundedJson.h"
#include "support/FirebaseTestSupport.h"
#include "support/RelayEmulatorSupport.h"

#include <QTest>

class TestModelRelay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const auto relay = RelayEmulator::find();
        if (!relay)
            QFAIL("The relay emulators are not running (see the relay/emulators-start output)");
        m_relay = *relay;
        m_relay->pointTheAppAtIt();
        EnvVariables::clearForTesting();
        FirebaseAuthTestAccess::reset();
    }

    void aConversationReachesTheModelWithTheKeyAndItsAnswerComesBack() {
        const QString mark = QStringLiteral("question %1").arg(QDateTime::currentMSecsSinceEpoch());
        std::optional<HttpResponse> answer;
        QObject context;
        GeminiClient::generateContent({ConversationTurn::text(QStringLiteral("user"), mark)}, &context,
                                      [&answer](const HttpResponse& response) { answer = response; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000);
        QCOMPARE(answer->status, 200);
        QCOMPARE(GeminiClient::readAnswer(parseBoundedJson(answer->body.toStdString())).text,
                 QStringLiteral("Stand-in answer"));

        const auto received = m_relay->receivedWith(mark.toUtf8());
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].path, QStringLiteral("/gemini/v1beta/models/gemini-2.5-flash:generateContent"));
        QCOMPARE(received[0].headers.value(QStringLiteral("x-goog-api-key")).toString(),
                 m_relay->secret("GEMINI_API_KEY"));
        QCOMPARE(received[0].body, GeminiClient::requestBody({ConversationTurn::text(QStringLiteral("user"), mark)}));
        // The key stayed with the relay: the app had none, and the answer carries none.
        QCOMPARE(EnvVariables::count(), 0);
        QVERIFY(!answer->body.contains(m_relay->secret("GEMINI_API_KEY").toUtf8()));
    }

private:
    std::optional<RelayEmulator> m_relay;
};

QTEST_GUILESS_MAIN(TestModelRelay)
#include "tst_ModelRelay.moc"
