#include "OffThread.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

QThreadPool& parsingPool() {
    // Never destroyed: a pool's destructor waits for its workers, and the app must
    // not wait at exit for a hostile page it has already abandoned.
    static QThreadPool* const pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return created;
    }();
    return *pool;
}

void offthread::yieldToUiThread() {
    // Once per worker thread: ten steps nicer than the thread that started it (Linux keeps a niceness
    // per thread). Raising it needs no right, and the worker still gets the whole core when nothing
    // else wants it.
    thread_local const bool lowered = [] {
        const auto thread = id_t(gettid());
        errno = 0;
        const int niceness = getpriority(PRIO_PROCESS, thread);
        return errno == 0 && setpriority(PRIO_PROCESS, thread, std::min(niceness + 10, 19)) == 0;
    }();
    Q_UNUSED(lowered);
}

namespace {
// An honest 2 MB page reads in a quarter of a second; a hostile one takes seconds.
std::atomic<std::chrono::milliseconds> readingLimit{std::chrono::seconds(5)};
} // namespace

std::chrono::milliseconds pageReadingLimit() {
    return readingLimit.load();
}

void setPageReadingLimit(std::chrono::milliseconds limit) {
    readingLimit.store(limit);
}

QString pageTooSlowError() {
    return QStringLiteral("The page took too long to read");
}
