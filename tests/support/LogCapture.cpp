/*
 * Routes every Qt log message through one process-wide handler that appends it to a mutex-guarded
 * list and then passes it to the handler installed before. Constructing a capture empties the list
 * and installs the handler; destroying it restores the earlier one.
 */
#include "support/LogCapture.h"

#include <QMutex>

namespace {
QMutex mutex;
QStringList captured;
QtMessageHandler chained = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&mutex);
        captured.append(message);
    }
    // The lock is released first, so the earlier handler runs without holding the mutex.
    if (chained)
        chained(type, context, message);
}
} // namespace

LogCapture::LogCapture() {
    QMutexLocker lock(&mutex);
    captured.clear();
    m_previous = qInstallMessageHandler(handler);
    chained = m_previous;
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
    chained = nullptr;
}

QStringList LogCapture::messages() const {
    QMutexLocker lock(&mutex);
    return captured;
}

bool LogCapture::contains(const QString& fragment) const {
    // The scan runs on a copy, so the lock is not held while searching.
    const QStringList all = messages();
    for (const QString& m : all)
        if (m.contains(fragment))
            return true;
    return false;
}

QStringList LogCapture::startingWith(const QString& prefix) const {
    QStringList found;
    const QStringList all = messages();
    for (const QString& m : all)
        if (m.startsWith(prefix))
            found.append(m);
    return found;
}

void LogCapture::clear() {
    QMutexLocker lock(&mutex);
    captured.clear();
}
