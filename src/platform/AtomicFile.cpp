#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSavingInfix = QStringLiteral(".saving-");

} // namespace

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QTemporaryFile temporary(path + kSavingInfix + QStringLiteral("XXXXXX"));
    if (!temporary.open())
        return QStringLiteral("Cannot create a temporary file beside %1: %2").arg(path, temporary.errorString());
    // Held until the file is renamed or this process dies, so that another
    // process starting up can tell a save in progress from a killed one.
    ::flock(temporary.handle(), LOCK_EX);
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return QStringLiteral("Cannot write %1: %2").arg(temporary.fileName(), temporary.errorString());
    if (::fsync(temporary.handle()) != 0)
        return QStringLiteral("Cannot flush %1: %2").arg(temporary.fileName(), QString::fromLocal8Bit(strerror(errno)));
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("Cannot replace %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    temporary.setAutoRemove(false);
    // Make the rename itself durable.
    const int directory = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {};
}

int removeStaleTemporaries(const QString& path) {
    const QFileInfo store(path);
    // QTemporaryFile fills XXXXXX with six letters and digits.
    static const QRegularExpression uniquePart(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = store.fileName() + kSavingInfix;
    const QStringList candidates =
        QDir(store.absolutePath()).entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    int removed = 0;
    for (const QString& name : candidates) {
        if (!uniquePart.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(store.absolutePath() + QLatin1Char('/') + name);
        const int handle = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (handle < 0)
            continue;
        // A writer still holds its lock: that save is running, not stale.
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.constData()) == 0)
            ++removed;
        ::close(handle);
    }
    return removed;
}
