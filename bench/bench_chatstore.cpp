// Chat store and typing-effect benchmark.
//
// 1. Saves a store of 500 chats of 30 messages each and prints the time per
//    save, its parts (JSON, cipher, write) and the ratio to `openssl enc` of
//    the same bytes. Goal: a save within 2x the raw cipher cost plus the JSON
//    encoding.
// 2. Types a 4,000-character Markdown answer into an open chat screen at one
//    millisecond per character and prints the longest stall of the UI thread
//    (goal: no frame over 16 ms) and how many times the answer was painted.

#include "StallDetector.h"
#include "assistant/ChatCrypto.h"
#include "assistant/ChatRecord.h"
#include "assistant/ChatScreen.h"
#include "assistant/ChatStore.h"
#include "assistant/ChatWidgets.h"
#include "cloud/EnvVariables.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"
#include "support/FirebaseTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString Password = QStringLiteral("bench password");

QList<ChatRecord> makeChats() {
    QList<ChatRecord> chats;
    const QString words = QStringLiteral("The student asks about the syllabus of the course and the model explains "
                                         "each unit with examples, lists and a short summary. ");
    for (int c = 0; c < 500; ++c) {
        ChatRecord record;
        record.id = chatTimestamp(QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(qint64(c) * 3600), 123);
        record.title = QStringLiteral("Question %1 about unit %2").arg(c).arg(c % 12);
        for (int m = 0; m < 30; ++m) {
            const QString text = words.repeated(1 + m % 3);
            record.chatHistory.prepend(m % 2 ? ChatMessage::gemini(text, record.id)
                                             : ChatMessage::user(text, false, record.id));
            record.conversationHistory.append(
                ConversationTurn::text(m % 2 ? QStringLiteral("model") : QStringLiteral("user"), text));
        }
        record.timestamp = record.id;
        chats.append(record);
    }
    return chats;
}

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds per call of `work`, after one call that warms the caches and the allocator.
template <typename Work> double msPerRound(Work&& work) {
    constexpr int Rounds = 10;
    work();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rounds; ++i)
        work();
    return msSince(timer) / Rounds;
}

void benchmarkSave() {
    const QList<ChatRecord> chats = makeChats();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("previous_chats.json"));
    constexpr int Rounds = 10;

    std::string json;
    const double jsonMs = msPerRound([&] { json = serializeChats(chats); });

    const QByteArray padded = ChatCrypto::pad(QByteArray::fromStdString(json));
    const QByteArray key = ChatCrypto::generateEncryptionKey(Password);
    const QByteArray vector(16, '\x07');
    const double cipherMs = msPerRound([&] { ChatCrypto::aesCtr(key, vector, padded); });

    // As the store encrypts: its JSON text in place, the stored text in pieces handed to the file (here, to
    // nothing: the disk is measured with the whole save).
    const QByteArray plaintext = QByteArray::fromRawData(json.data(), qsizetype(json.size()));
    qsizetype storedSize = 0;
    const double encryptMs = msPerRound([&] {
        storedSize = 0;
        ChatCrypto::encryptTo(plaintext, Password, vector, [&](QByteArrayView piece) { storedSize += piece.size(); });
    });

    ChatStore store(path);
    const double saveMs = msPerRound([&] {
        store.save(chats, Password, nullptr);
        store.waitForIdle();
    });

    QElapsedTimer timer;
    // The openssl command line on the same padded bytes (includes starting the process).
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("plain.bin"));
    QFile file(input);
    file.open(QIODevice::WriteOnly);
    file.write(padded);
    file.close();
    double opensslMs = 0;
    for (int i = 0; i < Rounds; ++i) {
        timer.restart();
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("enc"), QStringLiteral("-aes-256-ctr"), QStringLiteral("-nopad"),
                           QStringLiteral("-K"), QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                           QString::fromLatin1(vector.toHex()), QStringLiteral("-in"), input, QStringLiteral("-out"),
                           work.filePath(QStringLiteral("cipher.bin"))});
        opensslMs += msSince(timer);
    }
    opensslMs /= Rounds;

    std::printf("store: 500 chats x 30 messages, plaintext %.2f MB, stored %.2f MB\n", double(json.size()) / 1e6,
                double(storedSize) / 1e6);
    std::printf("  json encoding        %8.2f ms\n", jsonMs);
    std::printf("  raw AES-256-CTR      %8.2f ms\n", cipherMs);
    std::printf("  encrypt (pad, cipher, Base64) %8.2f ms\n", encryptMs);
    std::printf("  whole save (json, encrypt, atomic write, fsync) %8.2f ms per save\n", saveMs);
    std::printf("  openssl enc command  %8.2f ms; save / openssl = %.2f\n", opensslMs, saveMs / opensslMs);
    const double goal = 2 * cipherMs + jsonMs;
    std::printf("  goal (2 x raw cipher + json) %.2f ms; save without the disk: %.2f ms -> %s\n", goal,
                jsonMs + encryptMs, (jsonMs + encryptMs) <= goal ? "met" : "MISSED");
}

// A one-answer Gemini stand-in on 127.0.0.1 (Qt only, so the benchmark needs no test library).
class TinyGemini final : public QTcpServer {
public:
    QByteArray answerJson;

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer->left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < end + 4 + length)
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(answerJson.size()) + "\r\n\r\n" + answerJson);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void benchmarkTyping(QApplication& app) {
    QString answer;
    for (int i = 0; answer.size() < 4000; ++i)
        answer += QStringLiteral("## Unit %1\n\nSome **bold** and *italic* words, then a list:\n\n- one\n- two\n\n```\n"
                                 "code(%1);\n```\n\n")
                      .arg(i);
    answer.truncate(4000);

    TinyGemini gemini;
    gemini.answerJson = QByteArray::fromStdString(
        OrderedJson{{"candidates", {{{"content", {{"parts", {{{"text", toStdString(answer)}}}}}}}}}}.dump());
    gemini.listen(QHostAddress::LocalHost);
    Settings::setForTesting(QStringLiteral("services.gemini_relay"),
                            QStringLiteral("http://127.0.0.1:%1").arg(gemini.serverPort()));
    FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("bench"), QStringLiteral("bench-token"), 3600);
    EnvVariables::insert(QStringLiteral("ENCRYPTION_PASSWORD"), Password);

    QTemporaryDir dir;
    // The chat key's file (no keyring answers here) goes with the run, not into the user's data folder.
    Paths::setDataDirForTesting(dir.filePath(QStringLiteral("data")));
    ChatTimings timings;
    timings.startAnimationMs = 0;
    Navigator navigator;
    navigator.resize(1100, 760);
    navigator.show();
    auto* screen = new ChatScreen(nullptr, timings, dir.filePath(QStringLiteral("previous_chats.json")));
    screen->state().setTrainingFetcher(
        [](QObject*, const ChatState::TrainingDone& done) { done(QByteArray("t"), {}); });
    navigator.push(screen);
    ChatState& state = screen->state();

    // The greeting (the same long answer, typed nowhere) first.
    QElapsedTimer wait;
    wait.start();
    while ((state.isNewChatLoading() || state.chats().isEmpty()) && wait.elapsed() < 10000)
        app.processEvents(QEventLoop::AllEvents, 10);

    state.sendMessage(QStringLiteral("Explain everything"));
    // Wait until typing begins, then watch the UI thread.
    while (state.chatHistory().size() < 3 && wait.elapsed() < 20000)
        app.processEvents(QEventLoop::AllEvents, 5);
    PaintCounter counter;
    QList<MessageBubble*> bubbles = screen->findChildren<MessageBubble*>(QStringLiteral("messageBubble"));
    for (MessageBubble* bubble : bubbles) {
        if (auto* view = bubble->findChild<MarkdownView*>())
            view->viewport()->installEventFilter(&counter);
    }

    QElapsedTimer clock;
    clock.start();
    StallDetector stalls;
    stalls.start();
    while (state.isLoading() && clock.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 5);
    const double worstMs = stalls.stop();
    const double totalMs = msSince(clock);
    const bool complete = !state.chatHistory().isEmpty() && state.chatHistory()[0].text == answer;

    std::printf("typing: %lld characters in %.0f ms (%.2f ms per character), complete: %s\n",
                static_cast<long long>(answer.size()), totalMs, totalMs / double(answer.size()),
                complete ? "yes" : "NO");
    std::printf("  longest UI-thread stall %.2f ms (goal <= 16 ms: %s); answer painted %d times (~%.0f per second)\n",
                worstMs, worstMs <= 16 ? "met" : "MISSED", counter.paints, counter.paints / (totalMs / 1000));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmarkSave();
    benchmarkTyping(app);
    return 0;
}
