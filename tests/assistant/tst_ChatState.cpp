/*
 * Exercises ChatState without widgets, against GeminiStandIn, a local server that answers model
 * requests from a queue of (status, body) pairs and then from a fallback answer. Each test queues
 * replies, drives the state through startChat or send (both wait for loading to end and the store
 * to go idle), and then checks the recorded requests, the state's histories, the log and the
 * decrypted store file. chatHistory runs newest first, while conversationHistory runs oldest
 * first, starting with the priming user turn and the model's greeting. init gives every test a
 * fresh server, store folder, session, environment password and keyring holding Password, and
 * retry waits of 40 and 80 ms.
 */
#include "assistant/ChatCrypto.h"
#include "assistant/ChatState.h"
#include "assistant/ChatStore.h"
#include "assistant/DeviceKey.h"
#include "assistant/StudySources.h"
#include "cloud/EnvVariables.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/FirebaseTestSupport.h"
#include "support/KeyringStandIn.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>

namespace {

// The relay takes the session's ID token; the app holds no model key.
const QString SessionToken = QStringLiteral("session-token-0xC0FFEE");
// This installation's chat key, as the keyring keeps it.
const QString Password = QStringLiteral("store-pass-42");
// The password every installation once shared, from the key file.
const QString FormerPassword = QStringLiteral("former-public-password");
// The pattern allows one model-name segment followed by ":generateContent", so only model calls
// reach the queued replies.
const char* ModelPath = R"(/v1beta/models/[^/:]+:generateContent)";

// Unlike the screen test's version, the content also carries role "model", as real replies do.
std::string replyWith(const std::string& text) {
    return OrderedJson{{"candidates", {{{"content", {{"parts", {{{"text", text}}}}, {"role", "model"}}}}}}}.dump();
}

// A Gemini stand-in: answers from a queue of (status, body), then with a default answer.
struct GeminiStandIn {
    LoopbackServer server;
    // Guards replies and fallback, which tests fill on the GUI thread while the handler reads them
    // on the server's thread.
    std::mutex mutex;
    // Replies are handed out first in, first out: each model request takes the oldest queued one.
    std::deque<std::pair<int, std::string>> replies;
    // Used whenever the queue is empty, which is why "Default answer" appears wherever a test
    // queued nothing.
    std::pair<int, std::string> fallback{200, replyWith("Default answer")};
    std::atomic<int> slowMillis{0}; // delay for requests whose body contains "slow"

    GeminiStandIn() {
        server.http().Post(ModelPath, [this](const httplib::Request& request, httplib::Response& response) {
            // The sleep comes before the queue is touched, so a held request takes its reply only
            // after any request that arrives during the sleep.
            if (request.body.find("slow") != std::string::npos)
                std::this_thread::sleep_for(std::chrono::milliseconds(slowMillis.load()));
            // The reply is taken under the lock but answered outside it, so writing the response
            // never holds up queue from another thread.
            std::pair<int, std::string> reply;
            {
                std::lock_guard lock(mutex);
                if (replies.empty()) {
                    reply = fallback;
                } else {
                    reply = replies.front();
                    replies.pop_front();
                }
            }
            response.status = reply.first;
            response.set_content(reply.second, "application/json");
        });
        server.start();
    }
    void queue(int status, const std::string& body) {
        std::lock_guard lock(mutex);
        replies.emplace_back(status, body);
    }
    // Only paths ending in ":generateContent" are kept, in the order the server recorded them, so
    // index 0 is the greeting of the first chat.
    QList<LoopbackServer::Request> modelRequests() const {
        QList<LoopbackServer::Request> found;
        for (const auto& request : server.requests()) {
            if (request.path.endsWith(":generateContent"))
                found.append(request);
        }
        return found;
    }
};

OrderedJson bodyOf(const LoopbackServer::Request& request) {
    return OrderedJson::parse(request.body.toStdString());
}

// The picture of a user turn's image part, decoded as the JPEG it claims to be.
QImage sentPicture(const OrderedJson& turn) {
    // Part 0 of a user turn is its text and part 1 its picture, as imageOnlySend checks; the
    // base64 data is decoded before the image is read.
    const QByteArray data =
        QByteArray::fromBase64(QByteArray::fromStdString(turn["parts"][1]["inline_data"]["data"].get<std::string>()));
    return QImage::fromData(data, "JPEG");
}

} // namespace

class TestChatState : public QObject {
    Q_OBJECT

    std::unique_ptr<GeminiStandIn> m_gemini;
    std::unique_ptr<QTemporaryDir> m_dir;
    ChatTimings m_timings;

    QString storePath() const { return m_dir->filePath(QStringLiteral("previous_chats.json")); }

    // A null training array makes the fetcher report a failure with an error message; any other
    // array, even an empty one, is passed as the training text. With no user name the priming
    // falls back to "Student", as missingTrainingText shows.
    std::unique_ptr<ChatState> makeState(const QByteArray& training = QByteArrayLiteral("Be helpful."),
                                         const std::optional<QString>& userName = std::nullopt) {
        auto state = std::make_unique<ChatState>(m_timings, storePath());
        state->setUserNameReader([userName] { return userName; });
        state->setTrainingFetcher([training](QObject*, const ChatState::TrainingDone& done) {
            if (training.isNull())
                done(std::nullopt, QStringLiteral("object-not-found: no such object"));
            else
                done(training, {});
        });
        return state;
    }

    // Starts a new chat and waits until it is saved.
    static void startChat(ChatState& state) {
        // The flag is set by the callback that startNewChat runs once the new chat is in place, so
        // QTRY waits on it.
        bool saved = false;
        state.startNewChat([&saved] { saved = true; });
        QTRY_VERIFY(saved);
        // Saving runs in the background; waiting here lets storedChats read what was just written.
        state.store().waitForIdle();
    }

    static void send(ChatState& state, const QString& text) {
        state.sendMessage(text);
        // isLoading falls back to false once the answer or failure is handled; the store is then
        // drained for the same reason as in startChat.
        QTRY_VERIFY(!state.isLoading());
        state.store().waitForIdle();
    }

    QList<ChatRecord> storedChats() const {
        QFile file(storePath());
        // A missing file reads as no chats; a file that does not decrypt with Password cannot be
        // dereferenced, so each caller assumes the file is readable with that key.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return parseChats(ChatCrypto::decryptData(file.readAll(), Password, nullptr)->toStdString());
    }

private Q_SLOTS:
    void init() {
        // A new server per test means an empty queue and no recorded requests left from earlier
        // tests.
        m_gemini = std::make_unique<GeminiStandIn>();
        m_dir = std::make_unique<QTemporaryDir>();
        Settings::setForTesting(QStringLiteral("services.gemini_relay"),
                                m_gemini->server.url(QString()).toString(QUrl::StripTrailingSlash));
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), SessionToken, 3600);
        EnvVariables::clearForTesting();
        EnvVariables::insert(QStringLiteral("ENCRYPTION_PASSWORD"), Password);
        auto keyring = std::make_shared<KeyringStandIn::Store>();
        keyring->entries.insert(DeviceKey::keyringName(), Password);
        DeviceKey::instance().resetForTesting(
            std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Working, std::move(keyring)));
        m_timings = ChatTimings{};
        // These waits come between the priming attempts; primingRetries checks that the gaps are
        // at least 40 and 80 ms.
        m_timings.retryWaitsMs = {40, 80};
        // No pause between typed characters, so an answer is complete as soon as loading ends.
        m_timings.typingDelayMs = 0;
    }

    void cleanup() {
        // The server is stopped before the folder it saved into is removed, and the session is
        // cleared last.
        m_gemini.reset();
        m_dir.reset();
        FirebaseAuthTestAccess::reset();
    }

    void primingRequest() {
        LogCapture log;
        m_gemini->queue(200, replyWith("Hello Asha!"));
        auto state = makeState(QByteArray("Caf\xe9 rules"), QStringLiteral("Asha"));
        // isNewChatLoading turns true synchronously inside startNewChat and false only once the
        // greeting is handled.
        QVERIFY(!state->isNewChatLoading());
        bool saved = false;
        state->startNewChat([&saved] { saved = true; });
        QVERIFY(state->isNewChatLoading());
        QTRY_VERIFY(saved);

        const auto requests = m_gemini->modelRequests();
        // A new chat makes exactly one model request, the priming one.
        QCOMPARE(requests.size(), 1);
        const auto& request = requests[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/v1beta/models/gemini-2.5-flash:generateContent"));
        // An empty query shows no key or other parameter travels in the URL; the only credential
        // is the bearer session token.
        QVERIFY(request.params.isEmpty()); // the key never travels in the address
        QCOMPARE(request.header("authorization"), "Bearer " + SessionToken.toUtf8());
        QVERIFY(request.header("x-goog-api-key").isEmpty());
        QVERIFY(request.header("content-type").startsWith("application/json"));
        // The priming text is the name line, a "Training Data:" line, then the training text with
        // a newline after it.
        const QString priming = QStringLiteral("Student Name: Asha\nTraining Data:\nCaf\u00e9 rules\n");
        QVERIFY(bodyOf(request) ==
                (OrderedJson{{"contents", {{{"role", "user"}, {"parts", {{{"text", toStdString(priming)}}}}}}}}));

        QVERIFY(!state->isNewChatLoading());
        // Only the greeting is shown, while the conversation keeps both the hidden priming turn
        // and the model's reply.
        QCOMPARE(state->chatHistory().size(), 1);
        QCOMPARE(state->chatHistory()[0].type, QStringLiteral("gemini"));
        QCOMPARE(state->chatHistory()[0].text, QStringLiteral("Hello Asha!"));
        QCOMPARE(
            state->conversationHistory(),
            (QList<ConversationTurn>{ConversationTurn::text(QStringLiteral("user"), priming),
                                     ConversationTurn::text(QStringLiteral("model"), QStringLiteral("Hello Asha!"))}));
        QCOMPARE(state->chats().size(), 1);
        // A new chat is titled "New Chat" until its first question sets the title, as sendAndTitle
        // shows.
        QCOMPARE(state->chats()[0].title, QStringLiteral("New Chat"));
        QCOMPARE(state->chats()[0].id, *state->currentChatId());
        state->store().waitForIdle();
        QCOMPARE(storedChats(), state->chats());
        // A successful priming writes nothing to the log.
        QVERIFY(log.messages().isEmpty());
    }

    // Whoever follows `changed` (the history drawer) sees a new chat once it is listed.
    void newChatAnnouncedWhenListed() {
        QList<qsizetype> listed;
        auto state = makeState();
        // Each changed emission records how many chats are listed at that moment; the last must be
        // 1, so the signal follows the listing.
        connect(state.get(), &ChatState::changed, this, [&listed, &state] { listed.append(state->chats().size()); });
        startChat(*state);
        QVERIFY(!listed.isEmpty());
        QCOMPARE(listed.constLast(), 1);
    }

    void greetingPaths_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withSession");
        // greeting is the text shown; turns is the conversation length after priming, which is 2
        // only when a real answer came back.
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QStringList>("logPrefixes");
        QTest::addColumn<int>("turns");

        QTest::newRow("answered") << 200 << QByteArray::fromStdString(replyWith("Hi!")) << true << QStringLiteral("Hi!")
                                  << QStringList() << 2;
        // An HTTP error logs two lines, the status and then the body, and keeps no conversation
        // turns.
        QTest::newRow("status 503") << 503 << QByteArray(R"({"error":{"code":503}})") << true
                                    << QStringLiteral("I'm sorry, I couldn't process your request at the moment. How "
                                                      "can I assist you?")
                                    << QStringList{QStringLiteral("Failed to send initial message: 503"),
                                                   QStringLiteral(R"(Response body: {"error":{"code":503}})")}
                                    << 0;
        // A reply with no text to read gives the "unexpected response" apology and logs the whole
        // body after the prefix.
        QTest::newRow("empty candidates")
            << 200 << QByteArray(R"({"candidates":[]})") << true
            << QStringLiteral("I'm sorry, I received an unexpected response. How can I assist you?")
            << QStringList{QStringLiteral(R"(Unexpected response structure: {"candidates":[]})")} << 0;
        QTest::newRow("text null") << 200 << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":null}]}}]})")
                                   << true
                                   << QStringLiteral(
                                          "I'm sorry, I received an unexpected response. How can I assist you?")
                                   << QStringList{QStringLiteral("Unexpected response structure: ")} << 0;
        // A greeting stopped for safety shows the same withheld note as a stopped answer, but is
        // logged as an unexpected structure.
        QTest::newRow("stopped for safety")
            << 200 << QByteArray(R"({"candidates":[{"finishReason":"SAFETY"}]})") << true
            << QStringLiteral("The answer was withheld by the model's safety filter.")
            << QStringList{QStringLiteral("Unexpected response structure: ")} << 0;
        // A value of the wrong kind is an error, not a missing piece.
        const QString apology = QStringLiteral("I apologize, but I encountered an error. How may I help you today?");
        // These rows have fields of the wrong JSON type; each logs which field had which type, and
        // all show the same apology.
        QTest::newRow("text a number") << 200 << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":5}]}}]})")
                                       << true << apology
                                       << QStringList{QStringLiteral(
                                              R"(Error sending initial message: "text" is number, not a string)")}
                                       << 0;
        QTest::newRow("candidates an object")
            << 200 << QByteArray(R"({"candidates":{"content":{}}})") << true << apology
            << QStringList{QStringLiteral(R"(Error sending initial message: "candidates" is object, not an array)")}
            << 0;
        QTest::newRow("candidate a string")
            << 200 << QByteArray(R"({"candidates":["Hi!"]})") << true << apology
            << QStringList{QStringLiteral(
                   R"(Error sending initial message: the first of "candidates" is string, not an object)")}
            << 0;
        QTest::newRow("content an array")
            << 200 << QByteArray(R"({"candidates":[{"content":[]}]})") << true << apology
            << QStringList{QStringLiteral(R"(Error sending initial message: "content" is array, not an object)")} << 0;
        QTest::newRow("parts a string") << 200 << QByteArray(R"({"candidates":[{"content":{"parts":"Hi!"}}]})") << true
                                        << apology
                                        << QStringList{QStringLiteral(
                                               R"(Error sending initial message: "parts" is string, not an array)")}
                                        << 0;
        QTest::newRow("reply an array") << 200 << QByteArray(R"([{"candidates":[]}])") << true << apology
                                        << QStringList{QStringLiteral(
                                               "Error sending initial message: the reply is array, not an object")}
                                        << 0;
        // A body that is not JSON at all falls under the same apology as the wrong-type rows.
        QTest::newRow("not json") << 200 << QByteArray("<html>") << true
                                  << QStringLiteral(
                                         "I apologize, but I encountered an error. How may I help you today?")
                                  << QStringList{QStringLiteral("Error sending initial message: ")} << 0;
        // With no session the state sends nothing, so the test expects no model request at all.
        QTest::newRow("no session")
            << 200 << QByteArray::fromStdString(replyWith("unused")) << false
            << QStringLiteral("I apologize, but I encountered an error. How may I help you today?")
            << QStringList{QStringLiteral("Error sending initial message: No session for the relay: ")} << 0;
    }

    void greetingPaths() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, withSession);
        QFETCH(QString, greeting);
        QFETCH(QStringList, logPrefixes);
        QFETCH(int, turns);
        // The session is dropped before the state is made, so the greeting attempt finds none.
        if (!withSession)
            FirebaseAuthTestAccess::reset();
        m_gemini->queue(status, body.toStdString());
        LogCapture log;
        auto state = makeState();
        startChat(*state);
        QCOMPARE(state->chatHistory().size(), 1);
        QCOMPARE(state->chatHistory()[0].text, greeting);
        QCOMPARE(state->conversationHistory().size(), turns);
        QCOMPARE(m_gemini->modelRequests().size(), withSession ? 1 : 0);
        QCOMPARE(log.messages().size(), logPrefixes.size());
        for (int i = 0; i < logPrefixes.size(); ++i)
            QVERIFY2(log.messages()[i].contains(logPrefixes[i]), qPrintable(log.messages()[i]));
        // Neither the session token nor the store password may appear in any log line.
        QVERIFY(!log.contains(SessionToken));
        QVERIFY(!log.contains(Password));
        // The chat is recorded and saved whatever the greeting.
        QCOMPARE(storedChats().size(), 1);
    }

    void noConnectionGreeting() {
        // Nothing listens on port 1 of the loopback address, so the connection is refused. That is
        // logged once and gives the general apology.
        Settings::setForTesting(QStringLiteral("services.gemini_relay"), QStringLiteral("http://127.0.0.1:1"));
        LogCapture log;
        auto state = makeState();
        startChat(*state);
        QCOMPARE(state->chatHistory()[0].text,
                 QStringLiteral("I apologize, but I encountered an error. How may I help you today?"));
        QCOMPARE(log.startingWith(QStringLiteral("Error sending initial message: ")).size(), 1);
    }

    void missingTrainingText() {
        LogCapture log;
        // A null array makes the fetcher fail, and priming goes on with a fixed failure line as
        // the training text.
        auto state = makeState(QByteArray());
        startChat(*state);
        QCOMPARE(log.startingWith(QStringLiteral("Error fetching training data from Firebase: ")).size(), 1);
        const auto contents = bodyOf(m_gemini->modelRequests().at(0))["contents"];
        QCOMPARE(fromStdString(contents[0]["parts"][0]["text"].get<std::string>()),
                 QStringLiteral("Student Name: Student\nTraining Data:\nFailed to load training data\n"));
        // Priming still goes out despite the failure, so the greeting is the server's fallback
        // answer.
        QCOMPARE(state->chatHistory()[0].text, QStringLiteral("Default answer"));
    }

    // An empty training object primes the chat with empty training data, without a word in the log.
    void emptyTrainingText() {
        LogCapture log;
        // An empty array that is not null is a success, so the priming text has an empty training
        // line.
        auto state = makeState(QByteArray(""));
        startChat(*state);
        const auto contents = bodyOf(m_gemini->modelRequests().at(0))["contents"];
        QCOMPARE(fromStdString(contents[0]["parts"][0]["text"].get<std::string>()),
                 QStringLiteral("Student Name: Student\nTraining Data:\n\n"));
        QVERIFY(log.messages().isEmpty());
    }

    void primingRetries() {
        LogCapture log;
        auto state = makeState();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> attempts;
        int failuresLeft = 2;
        // The reader records when it is called and throws on the first two calls, so priming
        // succeeds on the third attempt.
        state->setUserNameReader([&]() -> std::optional<QString> {
            attempts.append(clock.elapsed());
            if (failuresLeft-- > 0)
                throw std::runtime_error("preferences unavailable");
            return QStringLiteral("Ravi");
        });
        startChat(*state);
        QCOMPARE(attempts.size(), 3);
        // The gaps follow retryWaitsMs: at least 40 ms before the second attempt and at least 80
        // ms before the third.
        QVERIFY(attempts[1] - attempts[0] >= 40);
        QVERIFY(attempts[2] - attempts[1] >= 80);
        QCOMPARE(log.startingWith(QStringLiteral("Error starting new chat (attempt ")),
                 (QStringList{QStringLiteral("Error starting new chat (attempt 1): preferences unavailable"),
                              QStringLiteral("Error starting new chat (attempt 2): preferences unavailable")}));
        // The third attempt reached the server, which gave its fallback answer.
        QCOMPARE(state->chatHistory()[0].text, QStringLiteral("Default answer"));

        // Three failures: the apology, no request at all.
        m_gemini->server.clearRequests();
        // The request log was cleared just before, so the count below only covers this chat; this
        // reader throws every time.
        state->setUserNameReader([]() -> std::optional<QString> { throw std::runtime_error("still broken"); });
        startChat(*state);
        // After three failed attempts no request is made, and the chat gets a fixed apology
        // instead.
        QCOMPARE(m_gemini->modelRequests().size(), 0);
        QCOMPARE(
            state->chatHistory()[0].text,
            QStringLiteral("I'm sorry, but I encountered an error while starting our chat. Please try again later."));
        QCOMPARE(log.startingWith(QStringLiteral("Error starting new chat (attempt 3): still broken")).size(), 1);
        // The failed chat is still listed, next to the first one.
        QCOMPARE(state->chats().size(), 2);
    }

    void sendAndTitle() {
        auto state = makeState();
        startChat(*state);
        const QString chatId = *state->currentChatId();
        m_gemini->queue(200, replyWith("Photosynthesis makes sugar."));
        // The spy confirms that a send which gets an answer never reports a failure.
        QSignalSpy failed(state.get(), &ChatState::sendFailed);
        send(*state, QStringLiteral("What is photosynthesis?"));
        QCOMPARE(failed.size(), 0);

        const auto request = m_gemini->modelRequests().last();
        const auto contents = bodyOf(request)["contents"];
        // The request carries the whole conversation so far: the priming turn, the greeting and
        // the new question.
        QCOMPARE(contents.size(), size_t(3)); // priming pair + the new turn
        QVERIFY(contents[2] == (OrderedJson{{"role", "user"}, {"parts", {{{"text", "What is photosynthesis?"}}}}}));
        QCOMPARE(request.header("authorization"), "Bearer " + SessionToken.toUtf8());
        QVERIFY(request.header("x-goog-api-key").isEmpty());

        // Newest first: the answer, then the question, then the greeting.
        QCOMPARE(state->chatHistory().size(), 3);
        QCOMPARE(state->chatHistory()[0].type, QStringLiteral("gemini"));
        QCOMPARE(state->chatHistory()[0].text, QStringLiteral("Photosynthesis makes sugar."));
        // The expected message reuses the state's own timestamp, since only that field cannot be
        // known ahead.
        QCOMPARE(state->chatHistory()[1], ChatMessage::user(QStringLiteral("What is photosynthesis?"), false,
                                                            *state->chatHistory()[1].timestamp));
        QCOMPARE(state->conversationHistory().size(), 4);
        // The first question becomes the chat's title.
        QCOMPARE(state->chats()[0].title, QStringLiteral("What is photosynthesis?"));

        send(*state, QStringLiteral("And respiration?"));
        // A later question leaves the title as it is.
        QCOMPARE(state->chats()[0].title, QStringLiteral("What is photosynthesis?"));
        const auto stored = storedChats();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, chatId);
        QCOMPARE(stored[0].title, QStringLiteral("What is photosynthesis?"));
        // Two exchanges and the greeting make five shown messages on disk, and the stored
        // conversation matches the one in memory.
        QCOMPARE(stored[0].chatHistory.size(), 5);
        QCOMPARE(stored[0].conversationHistory, state->conversationHistory());
    }

    // A send that gets no answer changes nothing, and says why in the log (never with the key).
    void failedSendsChangeNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        // An error body in JSON adds the service's message after the status.
        QTest::newRow("status 500 with the service's message")
            << 500 << QByteArray(R"({"error":{"code":500,"message":"Internal error encountered."}})")
            << QStringLiteral("Failed to send message: 500 Internal error encountered.");
        // A body that is not JSON is logged as text, its line break made a space: "Too
        // many\nrequests" becomes "Too many requests".
        QTest::newRow("status 429, body not JSON") << 429 << QByteArray("Too many\nrequests")
                                                   << QStringLiteral("Failed to send message: 429 Too many requests");
        // A 200 reply with no candidates is a failed send, not an empty answer.
        QTest::newRow("200 without candidates")
            << 200 << QByteArray(R"({"candidates":[],"usageMetadata":{"promptTokenCount":8}})")
            << QStringLiteral("Error sending message: the reply holds no answer text");
        // A thinking model that spent its whole budget thinking.
        QTest::newRow("200 with thoughts alone")
            << 200
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"Let me think","thought":true}],)"
                          R"("role":"model"},"finishReason":"MAX_TOKENS"}]})")
            << QStringLiteral("Error sending message: the reply holds no answer text");
        // An unparsable body logs the prefix plus the parse error.
        QTest::newRow("200 not json") << 200 << QByteArray("oops") << QStringLiteral("Error sending message: ");
        QTest::newRow("200 text a number")
            << 200 << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":5}]}}]})")
            << QStringLiteral(R"(Error sending message: "text" is number, not a string)");
    }

    void failedSendsChangeNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        auto state = makeState();
        startChat(*state);
        // Histories and the stored file are copied before the send, so the checks below can show
        // that a failed send leaves all of them alone.
        const auto history = state->chatHistory();
        const auto turns = state->conversationHistory();
        const auto storedBefore = storedChats();
        m_gemini->queue(status, body.toStdString());
        LogCapture log;
        QSignalSpy failed(state.get(), &ChatState::sendFailed);
        send(*state, QStringLiteral("question"));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(state->chatHistory(), history);
        QCOMPARE(state->conversationHistory(), turns);
        // The request reached the service, so it counts towards the limit even though it failed.
        QCOMPARE(state->sendCount(), 1);
        QCOMPARE(storedChats(), storedBefore);
        QCOMPARE(log.messages().size(), 1);
        QVERIFY2(log.messages()[0].startsWith(logged), qPrintable(log.messages()[0]));
        // The line must go on past the prefix, so every failure gives a reason.
        QVERIFY(log.messages()[0].size() > QStringLiteral("Error sending message: ").size());
        QVERIFY(!log.contains(SessionToken));
    }

    // A question that never reached the service (no connection, or no session for the relay) is given
    // back and does not count towards the limit; the picture picked for it stays for the next try.
    void unreachableServiceGivesTheQuestionBack_data() {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("logged");
        // The session is present but the relay address refuses connections.
        QTest::newRow("no connection") << true << QStringLiteral("Error sending message: ");
        QTest::newRow("no session") << false << QStringLiteral("Error sending message: No session for the relay: ");
    }

    void unreachableServiceGivesTheQuestionBack() {
        QFETCH(bool, session);
        QFETCH(QString, logged);
        auto state = makeState();
        startChat(*state);
        const auto history = state->chatHistory();
        const auto storedBefore = storedChats();
        const QString picture = m_dir->filePath(QStringLiteral("sketch.png"));
        QImage sketch(8, 8, QImage::Format_RGB32);
        sketch.fill(Qt::white);
        QVERIFY(sketch.save(picture));
        // A picture is picked, so the test can show that it survives the failed send.
        state->setPickedImage(picture);
        if (session)
            Settings::setForTesting(QStringLiteral("services.gemini_relay"), QStringLiteral("http://127.0.0.1:1"));
        else
            FirebaseAuthTestAccess::reset();
        LogCapture log;
        QSignalSpy failed(state.get(), &ChatState::sendFailed);
        QSignalSpy unreachable(state.get(), &ChatState::serviceUnreachable);
        send(*state, QStringLiteral("question"));
        QCOMPARE(unreachable.size(), 1);
        // The signal carries the question's text, so the screen can put it back in the input.
        QCOMPARE(unreachable.at(0).at(0).toString(), QStringLiteral("question"));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(state->chatHistory(), history);
        // Nothing reached the service, so the send is not counted.
        QCOMPARE(state->sendCount(), 0);
        QCOMPARE(state->pickedImage(), std::optional<QString>(picture));
        QCOMPARE(storedChats(), storedBefore);
        QCOMPARE(log.startingWith(logged).size(), 1);
    }

    void modelNameIsASetting() {
        // The model name is read from settings; the path of the greeting request shows it.
        Settings::setForTesting(QStringLiteral("services.gemini_model"), QStringLiteral("gemini-next-pro"));
        auto state = makeState();
        startChat(*state);
        // The setting is put back once the greeting is done, so later tests use the default model.
        Settings::setForTesting(QStringLiteral("services.gemini_model"), QStringLiteral("gemini-2.5-flash"));
        QCOMPARE(m_gemini->modelRequests().size(), 1);
        QCOMPARE(m_gemini->modelRequests()[0].path, QByteArray("/v1beta/models/gemini-next-pro:generateContent"));
    }

    // Answers as the real API gives them: what the chat shows, and what the conversation keeps for the model.
    void answerShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        // The shown text may differ from the kept text; an empty kept value means the exchange is
        // left out of the conversation.
        QTest::addColumn<QString>("kept"); // the model turn appended; empty: none
        const QString withheld = QStringLiteral("The answer was withheld by the model's safety filter.");
        const QString cutNote =
            QStringLiteral("\n\n(The answer was cut off here: it reached the model's length limit.)");
        // Parts marked as thought are skipped, and only the answer text is shown and kept.
        QTest::newRow("thought summary first")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"**Reading the question**\nThe student)"
                          R"( asks...","thought":true},{"text":"Osmosis moves water."}],"role":"model"},)"
                          R"("finishReason":"STOP","index":0}],"usageMetadata":{"thoughtsTokenCount":120}})")
            << QStringLiteral("gemini") << QStringLiteral("Osmosis moves water.")
            << QStringLiteral("Osmosis moves water.");
        // Text parts are joined with nothing between them, so the spaces come from the parts
        // themselves.
        QTest::newRow("several text parts")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"First, read the unit. "},)"
                          R"({"text":"Then solve the exercises."}],"role":"model"},"finishReason":"STOP"}]})")
            << QStringLiteral("gemini") << QStringLiteral("First, read the unit. Then solve the exercises.")
            << QStringLiteral("First, read the unit. Then solve the exercises.");
        // Code and execution-result parts are ignored; only the text part is used.
        QTest::newRow("code before the text")
            << QByteArray(R"j({"candidates":[{"content":{"parts":[{"executableCode":{"language":"PYTHON",)j"
                          R"j("code":"print(6*7)"}},{"codeExecutionResult":{"outcome":"OUTCOME_OK","output":"42\n"}},)j"
                          R"j({"text":"The product is 42."}],"role":"model"},"finishReason":"STOP"}]})j")
            << QStringLiteral("gemini") << QStringLiteral("The product is 42.") << QStringLiteral("The product is 42.");
        // A blocked prompt gets no candidates; the chat shows a system message with the withheld
        // note, and the conversation keeps nothing.
        QTest::newRow("prompt blocked")
            << QByteArray(R"({"promptFeedback":{"blockReason":"SAFETY","safetyRatings":[{"category":)"
                          R"("HARM_CATEGORY_DANGEROUS_CONTENT","probability":"HIGH"}]},"usageMetadata":{}})")
            << QStringLiteral("system") << withheld << QString();
        QTest::newRow("answer stopped for safety")
            << QByteArray(R"({"candidates":[{"finishReason":"SAFETY","index":0,"safetyRatings":[{"category":)"
                          R"("HARM_CATEGORY_HARASSMENT","probability":"MEDIUM","blocked":true}]}]})")
            << QStringLiteral("system") << withheld << QString();
        // A reply cut at the length limit shows a note after the text, but only the text itself is
        // kept for the model.
        QTest::newRow("cut at the length limit")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"Step 1: define the terms. Step 2:"}],)"
                          R"("role":"model"},"finishReason":"MAX_TOKENS","index":0}]})")
            << QStringLiteral("gemini") << QStringLiteral("Step 1: define the terms. Step 2:") + cutNote
            << QStringLiteral("Step 1: define the terms. Step 2:");
    }

    void answerShapes() {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        auto state = makeState();
        startChat(*state);
        const auto turns = state->conversationHistory();
        m_gemini->queue(200, body.toStdString());
        QSignalSpy failed(state.get(), &ChatState::sendFailed);
        send(*state, QStringLiteral("question"));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(state->chatHistory()[0].type, type);
        QCOMPARE(state->chatHistory()[0].text, shown);
        QCOMPARE(state->chatHistory()[1].type, QStringLiteral("user"));
        QCOMPARE(state->chatHistory()[1].text, QStringLiteral("question"));
        // The expected conversation gains the question and the kept answer only when something was
        // kept, so a withheld exchange adds no turns.
        auto expected = turns;
        if (!kept.isEmpty())
            expected << ConversationTurn::text(QStringLiteral("user"), QStringLiteral("question"))
                     << ConversationTurn::text(QStringLiteral("model"), kept);
        QCOMPARE(state->conversationHistory(), expected);

        // The next question goes out with the conversation kept, nothing of a withheld exchange.
        send(*state, QStringLiteral("next"));
        // The next request holds the conversation kept plus the new question, so a withheld
        // exchange is never sent back to the model.
        QCOMPARE(bodyOf(m_gemini->modelRequests().last())["contents"].size(), size_t(expected.size() + 1));
    }

    void sendLimit() {
        auto state = makeState();
        startChat(*state);
        // Only the first send gets this 500; the rest get the fallback. It shows a failed send
        // still counts.
        m_gemini->queue(500, "{}"); // a failed send still counts
        for (int i = 0; i < ChatState::SendLimit; ++i)
            send(*state, QStringLiteral("q%1").arg(i));
        // ChatState::SendLimit is 15 here, so the count reaches exactly 15.
        QCOMPARE(state->sendCount(), 15);
        const qsizetype requests = m_gemini->modelRequests().size();
        // 16 requests: one greeting plus the 15 sends.
        QCOMPARE(requests, 16);

        // Past the limit the send is refused synchronously: loading never starts, and a system
        // message is added in its place.
        state->sendMessage(QStringLiteral("one more"));
        QVERIFY(!state->isLoading());
        QCOMPARE(state->chatHistory()[0],
                 ChatMessage::system(QStringLiteral("Chat limit reached. Please Start a new chat."),
                                     *state->chatHistory()[0].timestamp));
        // The short wait leaves room for any stray request to arrive before the count is compared.
        QTest::qWait(20);
        QCOMPARE(m_gemini->modelRequests().size(), requests);

        startChat(*state);
        // A new chat resets the count, and sending works again.
        QCOMPARE(state->sendCount(), 0);
        send(*state, QStringLiteral("works again"));
        QCOMPARE(state->chatHistory()[1].text, QStringLiteral("works again"));
    }

    void imageOnlySend() {
        auto state = makeState();
        startChat(*state);
        const QString imagePath = m_dir->filePath(QStringLiteral("diagram.png"));
        // A transparent ARGB picture is used so the test can see how transparency turns out in
        // JPEG.
        QImage diagram(40, 30, QImage::Format_ARGB32);
        diagram.fill(Qt::transparent);
        QVERIFY(diagram.save(imagePath, "PNG"));

        state->setPickedImage(imagePath);
        // An empty text with a picture still sends: the user turn has an empty text part followed
        // by the picture.
        send(*state, QString());
        const auto contents = bodyOf(m_gemini->modelRequests().last())["contents"];
        const auto& turn = contents.back();
        QVERIFY(turn["role"] == "user");
        QCOMPARE(turn["parts"].size(), size_t(2));
        QVERIFY(turn["parts"][0] == (OrderedJson{{"text", ""}}));
        QVERIFY(turn["parts"][1]["inline_data"]["mime_type"] == "image/jpeg");
        const QImage sent = sentPicture(turn);
        QCOMPARE(sent.size(), QSize(40, 30));
        // JPEG has no transparency: the transparent picture arrives white, not black.
        QVERIFY(sent.pixelColor(20, 15).lightness() > 240);
        // The picked picture is cleared once it has been sent.
        QVERIFY(!state->pickedImage());
        QCOMPARE(state->chatHistory()[1].hasImage, std::optional<bool>(true));
        QCOMPARE(state->chatHistory()[1].text, QString());
        // The conversation keeps only the text of the turn, not the picture, which is why later
        // requests carry no picture.
        QCOMPARE(state->conversationHistory()[2], ConversationTurn::text(QStringLiteral("user"), QString()));
        QCOMPARE(storedChats()[0].title, QString());

        // The image went once; the next request carries only text.
        send(*state, QStringLiteral("and now?"));
        // The next request has no inline_data anywhere, so the picture from the earlier turn is
        // not sent again.
        QVERIFY(!m_gemini->modelRequests().last().body.contains("inline_data"));
    }

    // Whatever the file holds, the request carries a real JPEG no larger than 2048 px on its longer side.
    void picturesAreSentAsBoundedJpeg_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sentSize");
        QTest::newRow("small PNG") << QStringLiteral("PNG") << QSize(300, 200) << QSize(300, 200);
        // The longer side is scaled to 2048 with the aspect kept: 4096 by 1024 halves to 2048 by
        // 512.
        QTest::newRow("wide JPEG") << QStringLiteral("JPEG") << QSize(4096, 1024) << QSize(2048, 512);
        // 3000 scales to 2048, a factor of about 0.683, so 1000 becomes 682.67 and is sent as 682.
        QTest::newRow("tall PNG") << QStringLiteral("PNG") << QSize(1000, 3000) << QSize(682, 2048);
        // A side exactly at 2048 is not scaled.
        QTest::newRow("BMP at the limit") << QStringLiteral("BMP") << QSize(2048, 100) << QSize(2048, 100);
    }
    void picturesAreSentAsBoundedJpeg() {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(QSize, sentSize);
        auto state = makeState();
        startChat(*state);
        // Named without a matching suffix: the content decides, not the name.
        const QString path = m_dir->filePath(QStringLiteral("picture.img"));
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        // The format is given explicitly, because the ".img" suffix would not tell Qt which writer
        // to use.
        QVERIFY(picture.save(path, format.toLatin1().constData()));
        state->setPickedImage(path);
        send(*state, QStringLiteral("what is this?"));
        const QImage sent = sentPicture(bodyOf(m_gemini->modelRequests().last())["contents"].back());
        QCOMPARE(sent.size(), sentSize);
        // JPEG compression shifts colours slightly, so the red channel only has to be within 12 of
        // 200.
        QVERIFY(qAbs(sent.pixelColor(sentSize.width() / 2, sentSize.height() / 2).red() - 200) < 12);
        QCOMPARE(state->chatHistory()[1].text, QStringLiteral("what is this?"));
    }

    // A file that cannot be read as a picture fails the send before any request, with the usual error.
    void unreadablePicturesFailTheSend_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("text file") << QByteArray("these are my notes, not a picture");
        QTest::newRow("truncated PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    void unreadablePicturesFailTheSend() {
        QFETCH(QByteArray, content);
        auto state = makeState();
        startChat(*state);
        const QString path = m_dir->filePath(QStringLiteral("notes.jpg"));
        // The missing-file row writes nothing, so the path does not exist.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const qsizetype before = m_gemini->modelRequests().size();
        const auto history = state->chatHistory();
        LogCapture log;
        QSignalSpy failed(state.get(), &ChatState::sendFailed);
        state->setPickedImage(path);
        send(*state, QStringLiteral("see picture"));
        QCOMPARE(failed.size(), 1);
        // No request is made, the shown history is unchanged, and the picture is dropped, unlike a
        // send that could not reach the service.
        QCOMPARE(m_gemini->modelRequests().size(), before);
        QCOMPARE(state->chatHistory(), history);
        QVERIFY(!state->pickedImage());
        QCOMPARE(log.startingWith(QStringLiteral("Error sending message: cannot read the picture ")).size(), 1);
    }

    void typingPassesThroughEveryPrefix() {
        // A 1 ms pause between characters makes the growth of the answer observable through
        // newestMessageTextChanged.
        m_timings.typingDelayMs = 1;
        auto state = makeState();
        startChat(*state);
        const QString answer = QStringLiteral("Mitochondria \U0001F9EC power cells.");
        m_gemini->queue(200, replyWith(toStdString(answer)));
        QStringList seen;
        QElapsedTimer clock;
        // Each emission records the newest message's text; the clock starts at the first one.
        connect(state.get(), &ChatState::newestMessageTextChanged, this, [&] {
            if (seen.isEmpty())
                clock.start();
            seen << state->chatHistory()[0].textOrEmpty();
        });
        send(*state, QStringLiteral("mitochondria?"));
        // There are seen.size() - 1 pauses of at least 1 ms between the first and last emissions,
        // so less elapsed time would mean skipped pauses.
        QVERIFY(clock.elapsed() >= seen.size() - 1);
        QStringList expected;
        for (qsizetype i = 1; i <= answer.size(); ++i) {
            // The emoji is two UTF-16 units; a prefix ending on its high surrogate never appears,
            // so it shows in one step.
            if (answer.at(i - 1).isHighSurrogate())
                continue; // the pair shows at once
            expected << answer.left(i);
        }
        QCOMPARE(seen, expected);
    }

    // With the study-unit switch on, the question goes out after its passages, numbered, and that turn
    // is what the conversation keeps; the chat shows the question, with the passages' pages under the answer.
    void studyUnitQuestionIsSentWithItsPassages() {
        // Each passage is a source (title, path, page, matched terms) plus its text. The second
        // title contains a literal "%1", and the expected prompt shows it is passed through as
        // written.
        const QList<StudyPassage> passages{
            {{QStringLiteral("Unit 3 Functions"),
              QStringLiteral("/docs/Unit 3 Functions.pdf-tavrin.pdf"),
              3,
              {QStringLiteral("recursion")}},
             QStringLiteral("A recursive function calls itself. Recursion needs a base case.")},
            {{QStringLiteral("Block 2 %1 Loops"),
              QStringLiteral("/docs/Block 2.pdf-tavrin.pdf"),
              12,
              {QStringLiteral("Recursion")}},
             QStringLiteral("…loops can replace recursion…")},
        };
        QStringList asked;
        auto state = makeState();
        // The lookup records each question and answers on a zero-delay timer, so the send must
        // wait for the callback.
        state->setStudySources([&](const QString& question, QObject*, const StudyPassagesDone& done) {
            asked.append(question);
            // Answered later, as the index answers from its own thread.
            QTimer::singleShot(0, [done, passages] { done(passages); });
        });
        startChat(*state);
        // The switch is turned on after the greeting, so the priming request is unaffected.
        state->setUseStudyUnits(true);
        m_gemini->queue(200, replyWith("It calls itself [1], unlike a loop [2]."));
        send(*state, QStringLiteral("What is recursion?"));

        QCOMPARE(asked, QStringList{QStringLiteral("What is recursion?")});
        // The prompt is the instruction, then each passage as "[n] title, p. page:" with its text,
        // separated by blank lines, then "Question:" and the question.
        const QString sent = QStringLiteral(
            "Answer the question from these passages of my study units. Cite the passages you use as [n]. If they "
            "do not hold the answer, say so.\n\n"
            "[1] Unit 3 Functions, p. 3:\nA recursive function calls itself. Recursion needs a base case.\n\n"
            "[2] Block 2 %1 Loops, p. 12:\n…loops can replace recursion…\n\n"
            "Question: What is recursion?");
        // Request 0 is the greeting, so request 1 is the question.
        const auto contents = bodyOf(m_gemini->modelRequests().at(1))["contents"];
        QCOMPARE(contents.size(), size_t(3)); // the priming pair stays as it was
        QVERIFY(contents[2] == toJson(ConversationTurn::text(QStringLiteral("user"), sent)));
        // The conversation keeps the full prompt as the user's turn, while the shown question
        // stays as typed.
        QCOMPARE(state->conversationHistory().at(2), ConversationTurn::text(QStringLiteral("user"), sent));
        QCOMPARE(state->chatHistory().at(1).text, QStringLiteral("What is recursion?"));
        // The answer carries the passages' sources in the order they were returned.
        QCOMPARE(state->chatHistory().at(0).sources, (QList<StudySource>{passages[0].source, passages[1].source}));
        QCOMPARE(storedChats(), state->chats());
        QVERIFY(storedChats().at(0).useStudyUnits);

        // The next question repeats the first exchange exactly as it was sent.
        send(*state, QStringLiteral("And a base case?"));
        // The second request repeats the first prompt word for word and adds a new prompt built
        // the same way.
        const auto next = bodyOf(m_gemini->modelRequests().at(2))["contents"];
        QCOMPARE(next.size(), size_t(5));
        QVERIFY(next[2] == contents[2]);
        QVERIFY(fromStdString(next[4]["parts"][0]["text"].get<std::string>())
                    .endsWith(QStringLiteral("\n\nQuestion: And a base case?")));
    }

    void studyUnitsOffOrSilentSendTheQuestionAlone_data() {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<int>("notes");

        // With the switch off the lookup is never called and no note is raised.
        QTest::newRow("off: nothing looked up") << false << 0 << 0;
        // With the switch on and nothing found, the lookup runs once and noStudyPassageFound fires
        // once.
        QTest::newRow("on, no passage: a note") << true << 1 << 1;
    }

    void studyUnitsOffOrSilentSendTheQuestionAlone() {
        QFETCH(bool, switchOn);
        QFETCH(int, lookups);
        QFETCH(int, notes);
        int asked = 0;
        auto state = makeState();
        state->setStudySources([&](const QString&, QObject*, const StudyPassagesDone& done) {
            ++asked;
            done({});
        });
        QSignalSpy noted(state.get(), &ChatState::noStudyPassageFound);
        startChat(*state);
        state->setUseStudyUnits(switchOn);
        send(*state, QStringLiteral("What is recursion?"));
        QCOMPARE(asked, lookups);
        QCOMPARE(noted.size(), notes);
        const auto contents = bodyOf(m_gemini->modelRequests().at(1))["contents"];
        // In both rows the plain question is sent without any passage text.
        QVERIFY(contents[2] ==
                toJson(ConversationTurn::text(QStringLiteral("user"), QStringLiteral("What is recursion?"))));
        QVERIFY(state->chatHistory().at(0).sources.isEmpty());
    }

    // The switch belongs to its chat: kept in its record, off in a new chat, back with the chat.
    void studyUnitSwitchIsKeptPerChat() {
        auto state = makeState();
        startChat(*state);
        const QString firstId = *state->currentChatId();
        state->setUseStudyUnits(true);
        state->store().waitForIdle();
        // Turning the switch on is saved into the chat's record.
        QVERIFY(storedChats().at(0).useStudyUnits);

        startChat(*state);
        // A new chat starts with the switch off, whatever the previous chat had.
        QVERIFY(!state->usesStudyUnits());
        state->store().waitForIdle();
        QVERIFY(!storedChats().at(1).useStudyUnits);

        // Going back to the first chat brings its switch back on.
        state->navigateToChatHistory(state->chats().at(0));
        QCOMPARE(*state->currentChatId(), firstId);
        QVERIFY(state->usesStudyUnits());
        // The most recent chat is the second one, whose switch is off.
        state->loadMostRecentChat();
        QVERIFY(!state->usesStudyUnits());
    }

    void replyAfterNewChatLandsInNewChat() {
        auto state = makeState();
        startChat(*state);
        const QString firstId = *state->currentChatId();
        // Only requests whose body contains "slow" are held, so the question waits 400 ms and the
        // new chat's greeting does not.
        m_gemini->slowMillis = 400;
        // The held question takes its reply only after its sleep, by which time the greeting
        // request has already taken "Hello again"; hence the queue order.
        m_gemini->queue(200, replyWith("Hello again")); // the new chat's greeting comes first
        m_gemini->queue(200, replyWith("Late answer"));
        // Not awaited: the question is still pending when the new chat starts.
        state->sendMessage(QStringLiteral("slow question"));
        startChat(*state);
        QVERIFY(*state->currentChatId() != firstId);
        // isLoading stays true through the new chat until the held answer is handled.
        QTRY_VERIFY(!state->isLoading());
        state->store().waitForIdle();
        // The question and its late answer are added to the chat now on screen, over its greeting.
        QCOMPARE(state->chatHistory().size(), 3);
        QCOMPARE(state->chatHistory()[0].text, QStringLiteral("Late answer"));
        QCOMPARE(state->chatHistory()[1].text, QStringLiteral("slow question"));
        QCOMPARE(state->chatHistory()[2].text, QStringLiteral("Hello again"));
        const auto stored = storedChats();
        QCOMPARE(stored.size(), 2);
        // The first chat on disk keeps only its greeting, and the new one holds all three
        // messages.
        QCOMPARE(stored[0].chatHistory.size(), 1);
        QCOMPARE(stored[1].chatHistory.size(), 3);
    }

    void loadContinueDeleteClear() {
        // The last field is the save stamp: the first record has the later save stamp and the
        // second the later id.
        const auto record = [](const QString& id, const QString& saved) {
            return ChatRecord{id,
                              QStringLiteral("chat ") + id,
                              {ChatMessage::gemini(QStringLiteral("greeting ") + id, id)},
                              {},
                              saved};
        };
        // The first chat was saved last; the second was created last.
        QList<ChatRecord> chats{
            record(QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("2024-03-01T10:00:00.000")),
            record(QStringLiteral("2024-02-01T10:00:00.000"), QStringLiteral("2024-02-01T10:00:00.000"))};
        // A user message marked as having a picture, with picture data, is put at the top of both
        // chats.
        ChatMessage legacy = ChatMessage::user(QStringLiteral("pic"), true, QStringLiteral("2024-01-01T10:00:01.000"));
        legacy.image = OrderedJson("old-picture-data");
        chats[0].chatHistory.prepend(legacy);
        chats[1].chatHistory.prepend(legacy);
        {
            ChatStore writer(storePath());
            writer.save(chats, Password, nullptr);
        }

        auto state = makeState();
        QSignalSpy loaded(state.get(), &ChatState::loadFinished);
        state->loadPreviousChats();
        // Loading runs in the background and ends with loadFinished; wait uses QSignalSpy's
        // default timeout.
        QVERIFY(loaded.wait());
        QCOMPARE(state->chats(), chats);

        // The second record is picked, so "most recent" follows the id, not the save stamp.
        state->loadMostRecentChat();
        QCOMPARE(*state->currentChatId(), chats[1].id);
        QCOMPARE(state->chatHistory(), chats[1].chatHistory);

        // Saving this chat drops its picture data; the other chat is written back as it was.
        state->saveChatHistory();
        // Saving the current chat writes the whole list: its own picture data is dropped, while
        // the other chat's is written back.
        state->store().waitForIdle();
        auto stored = storedChats();
        QVERIFY(stored[0].chatHistory[0].image);
        QVERIFY(!stored[1].chatHistory[0].image);

        // Deleting another chat leaves the screen alone.
        QSignalSpy changed(state.get(), &ChatState::changed);
        // Deleting a chat that is not on screen keeps the current chat and starts nothing.
        state->deleteChat(chats[0].id);
        QCOMPARE(*state->currentChatId(), chats[1].id);
        QVERIFY(!state->isNewChatLoading());
        state->store().waitForIdle();
        QCOMPARE(storedChats().size(), 1);

        // Deleting the chat on screen starts a new one.
        state->deleteChat(chats[1].id);
        // Deleting the chat on screen starts a new chat at once, before its greeting arrives.
        QVERIFY(state->isNewChatLoading());
        QTRY_VERIFY(!state->isNewChatLoading());
        QTRY_COMPARE(state->chats().size(), 1);
        state->store().waitForIdle();
        stored = storedChats();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].title, QStringLiteral("New Chat"));

        // Clearing deletes the file and the new chat writes a fresh one.
        state->clearAllChats();
        // Clearing empties the list, the history and the current id synchronously, and then a new
        // chat is started.
        QVERIFY(state->chats().isEmpty());
        QVERIFY(state->chatHistory().isEmpty());
        QVERIFY(!state->currentChatId());
        QTRY_COMPARE(state->chats().size(), 1);
        state->store().waitForIdle();
        stored = storedChats();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, *state->currentChatId());
    }

    void deleteWithoutFileWritesNothing() {
        auto state = makeState();
        // Deleting with no store file present must not create one.
        state->deleteChat(QStringLiteral("nothing"));
        state->store().waitForIdle();
        QVERIFY(!QFile::exists(storePath()));
    }

    // A store written before the device key opens once with the key file's password and is saved again
    // with the device key, every chat kept.
    void aStoreOfTheFormerPasswordMovesToTheDeviceKey() {
        // A single chat, written below with the former password.
        const QList<ChatRecord> chats{ChatRecord{QStringLiteral("2024-01-01T10:00:00.000"),
                                                 QStringLiteral("kept"),
                                                 {ChatMessage::gemini(QStringLiteral("hello"), QStringLiteral("x"))},
                                                 {},
                                                 QStringLiteral("2024-01-01T10:00:00.000")}};
        {
            ChatStore writer(storePath());
            writer.save(chats, FormerPassword, nullptr);
        }
        // The environment now holds the former password, while the keyring still holds Password
        // from init.
        EnvVariables::insert(QStringLiteral("ENCRYPTION_PASSWORD"), FormerPassword);
        LogCapture log;
        auto state = makeState();
        QSignalSpy loaded(state.get(), &ChatState::loadFinished);
        state->loadPreviousChats();
        QVERIFY(loaded.wait());
        QCOMPARE(state->chats(), chats);
        state->store().waitForIdle();
        QCOMPARE(storedChats(), chats); // opens with the device key now
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The rewritten file no longer opens with the former password.
        QVERIFY(!ChatCrypto::decryptData(file.readAll(), FormerPassword, nullptr));
        QCOMPARE(log.startingWith(QStringLiteral("Chat store saved again with this device's key")).size(), 1);
        QVERIFY(log.startingWith(QStringLiteral("Error loading previous chats: ")).isEmpty());
        // Only the store file is left in the folder, with no copy kept aside.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("previous_chats.json")});

        // From now on the key file's password is not needed.
        EnvVariables::clearForTesting();
        // A state made after the environment is cleared still loads the chats, because the device
        // key alone now opens the store.
        auto later = makeState();
        QSignalSpy loadedLater(later.get(), &ChatState::loadFinished);
        later->loadPreviousChats();
        QVERIFY(loadedLater.wait());
        QCOMPARE(later->chats(), chats);
        QVERIFY(!log.contains(Password));
        QVERIFY(!log.contains(FormerPassword));
    }

    // A store that opens with neither key is unreadable: logged, and kept aside before the next save.
    void unreadableStoreLogsAndStartsEmpty_data() {
        // Either no former password is set or it is set but wrong; the file is encrypted with a
        // third password in both rows.
        QTest::addColumn<std::optional<QString>>("former");
        QTest::newRow("no former password") << std::optional<QString>();
        QTest::newRow("former password wrong too") << std::optional<QString>(FormerPassword);
    }
    void unreadableStoreLogsAndStartsEmpty() {
        QFETCH(std::optional<QString>, former);
        EnvVariables::clearForTesting();
        if (former)
            EnvVariables::insert(QStringLiteral("ENCRYPTION_PASSWORD"), *former);
        // The file is written directly, not through ChatStore, so its exact bytes can be compared
        // once it is moved aside.
        const QByteArray unreadable = ChatCrypto::encryptData("{\"chats\":[]}", QStringLiteral("another password"));
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(unreadable);
        }
        LogCapture log;
        auto state = makeState();
        QSignalSpy loaded(state.get(), &ChatState::loadFinished);
        state->loadPreviousChats();
        QVERIFY(loaded.wait());
        QVERIFY(state->chats().isEmpty());
        QCOMPARE(log.startingWith(QStringLiteral("Error loading previous chats: ")).size(), 1);
        // Starting a chat triggers the first save, which moves the old file aside before writing a
        // new one with Password.
        startChat(*state);
        QCOMPARE(storedChats().size(), 1);
        QCOMPARE(log.startingWith(QStringLiteral("Unreadable chat store kept as ")).size(), 1);
        // The file moved aside keeps the store's name with an ".unreadable-" suffix, and exactly
        // one such file is made.
        const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("previous_chats.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The moved file is byte for byte the unreadable store, so nothing in it is lost.
        QCOMPARE(kept.readAll(), unreadable);
        QVERIFY(!log.contains(Password));
    }

    // With no key to be had (no keyring, no folder for the key file) a reply cannot be saved: the send fails.
    void saveWithoutAKeyFailsSend() {
        auto state = makeState();
        startChat(*state);
        QTemporaryDir home;
        // A regular file is created where the data folder's parent should be, so the folder for
        // the key file cannot be made.
        QFile blocker(home.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Paths::setDataDirForTesting(blocker.fileName() + QStringLiteral("/Tavrin"));
        // With the keyring also unavailable there is no key at all, so saving the reply fails.
        DeviceKey::instance().resetForTesting(std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Unavailable));
        QSignalSpy failed(state.get(), &ChatState::sendFailed);
        send(*state, QStringLiteral("question"));
        // The data folder is reset before the checks, so a failing compare cannot leave it set for
        // later tests.
        Paths::setDataDirForTesting(QString());
        QCOMPARE(failed.size(), 1);
        // The exchange stays on screen.
        QCOMPARE(state->chatHistory()[1].text, QStringLiteral("question"));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestChatState)
#include "tst_ChatState.moc"
