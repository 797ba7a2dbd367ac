// Crash trials of the chat store.
//
// A child process saves the store in a loop, each save a complete new state
// (generation n: n chats whose texts name n), and reports when each save
// begins and when it has finished.
// The parent kills it with SIGKILL at a random moment, 100 times over the same
// store. After each kill the store must decrypt to one complete state, no older
// than the last save the child finished and no newer than the one it had begun;
// then the store is opened as the next start opens it, and no temporary file of
// an interrupted save may be left. Prints how many trials passed.
//
//   bench_crash_trials [--trials N] [--seed S]

#include "assistant/ChatCrypto.h"
#include "assistant/ChatRecord.h"
#include "assistant/ChatStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("crash trial password");
const QStringList kTemporaryPattern{QStringLiteral("previous_chats.json.saving-*")};

// Generation n: n chats of a few messages, every text naming n, so a state
// mixed from two saves or cut short cannot pass for a complete one.
QList<ChatRecord> stateOf(int generation) {
    QList<ChatRecord> chats;
    const QString text = QStringLiteral("generation %1: the model explains the unit with examples and a summary. ")
                             .arg(generation)
                             .repeated(8);
    for (int c = 0; c < generation; ++c) {
        ChatRecord record;
        record.id = QStringLiteral("2024-01-01T09:00:00.%1").arg(c % 1000, 3, 10, QLatin1Char('0'));
        record.title = QStringLiteral("chat %1 of generation %2").arg(c).arg(generation);
        record.chatHistory = {ChatMessage::gemini(text, record.id), ChatMessage::user(text, false, record.id)};
        record.conversationHistory = {ConversationTurn::text(QStringLiteral("user"), text),
                                      ConversationTurn::text(QStringLiteral("model"), text)};
        record.timestamp = record.id;
        chats.append(record);
    }
    return chats;
}

// The generation the store holds (0: no store yet), or nullopt when it is not one complete state.
std::optional<int> storedGeneration(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    const auto text = ChatCrypto::decryptText(file.readAll(), kPassword, &error);
    if (!text)
        return std::nullopt;
    try {
        const QList<ChatRecord> chats = parseChats(toStdString(*text));
        const int generation = int(chats.size());
        if (chats != stateOf(generation))
            return std::nullopt;
        return generation;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void report(int reportFd, char what, int generation) {
    const std::string line = what + std::to_string(generation) + "\n";
    if (::write(reportFd, line.data(), line.size()) < 0)
        std::_Exit(1);
}

// The child: saves generations first, first + 1, ... until it is killed,
// writing "b<n>" to `reportFd` as save n begins and "d<n>" once it is done.
[[noreturn]] void saveForever(const QString& path, int first, int reportFd) {
    ChatStore store(path);
    for (int generation = first;; ++generation) {
        const QList<ChatRecord> chats = stateOf(generation);
        report(reportFd, 'b', generation);
        store.save(chats, kPassword, nullptr);
        store.waitForIdle();
        report(reportFd, 'd', generation);
    }
}

struct Trial {
    bool passed = false;
    bool duringSave = false;    // killed between a save's start and its end
    bool leftTemporary = false; // and its temporary file was left behind
    int generation = 0;
};

Trial runTrial(const QString& path, int first, std::mt19937& random) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        saveForever(path, first, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Once its first save is done, let it run a random while: a few more saves, cut at any point of one.
    std::string reported;
    char buffer[4096];
    while (reported.find('d') == std::string::npos) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        reported.append(buffer, size_t(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 250000)(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int lastFinished = first - 1;
    int lastBegun = first - 1;
    for (size_t start = 0, end; (end = reported.find('\n', start)) != std::string::npos; start = end + 1) {
        const int generation = std::stoi(reported.substr(start + 1, end - start - 1));
        (reported[start] == 'b' ? lastBegun : lastFinished) = generation;
    }

    Trial trial;
    trial.duringSave = lastBegun > lastFinished;
    const QDir dir = QFileInfo(path).absoluteDir();
    trial.leftTemporary = !dir.entryList(kTemporaryPattern, QDir::Files | QDir::Hidden).isEmpty();
    const std::optional<int> stored = storedGeneration(path);
    trial.generation = stored.value_or(0);
    const bool complete = stored && *stored >= lastFinished && *stored <= lastFinished + 1;
    {
        ChatStore nextStart(path); // what the next start of the app does
        nextStart.waitForIdle();
    }
    const bool clean = dir.entryList(kTemporaryPattern, QDir::Files | QDir::Hidden).isEmpty();
    trial.passed = complete && clean && storedGeneration(path) == stored;
    if (!trial.passed)
        std::printf("trial failed: stored generation %d, last finished %d, complete %d, clean %d\n",
                    stored.value_or(-1), lastFinished, complete, clean);
    return trial;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int trials = 100;
    unsigned seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--trials") == 0)
            trials = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    }
    std::mt19937 random(seed);
    // On the disk, not a memory file system, so that flushing a save takes the time it takes for a student.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_crash_trials-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("previous_chats.json"));

    int passed = 0;
    int duringSave = 0;
    int interrupted = 0;
    int next = 1;
    for (int i = 0; i < trials; ++i) {
        const Trial trial = runTrial(path, next, random);
        passed += trial.passed ? 1 : 0;
        duringSave += trial.duringSave ? 1 : 0;
        interrupted += trial.leftTemporary ? 1 : 0;
        // Later saves continue from what is stored, like the app does.
        next = trial.generation + 1;
    }
    std::printf("seed %u\n", seed);
    std::printf("kills during a save: %d of %d; of them leaving a temporary file: %d\n", duringSave, trials,
                interrupted);
    std::printf("crash trials passed: %d of %d (goal: all; store complete, no temporary file after the next start)\n",
                passed, trials);
    return passed == trials ? 0 : 1;
}
