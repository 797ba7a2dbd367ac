#include "OffThread.h"

#include <QThread>
#include <algorithm>
#include <atomic>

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
