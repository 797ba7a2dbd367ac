/*
 * Writes a file by filling a locked temporary file beside it and renaming that file into place,
 * and clears temporaries left behind by killed writers. A writer is used as open, then any number
 * of write calls, then commit, and writeFileAtomically runs that sequence once.
 * removeStaleTemporaries tests the lock taken in open to tell a running save from an abandoned
 * one.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Shared by the writer's template and the stale-file scan, so the scan finds exactly the names
// that writers create.
const QString kSavingInfix = QStringLiteral(".saving-");

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path)
    : m_path(path)
    , m_temporary(path + kSavingInfix + QStringLiteral("XXXXXX")) {}

QString AtomicFileWriter::open() {
    if (!m_temporary.open())
        return QStringLiteral("Cannot create a temporary file beside %1: %2").arg(m_path, m_temporary.errorString());
    // Held until the file is renamed or this process dies, so that another
    // process starting up can tell a save in progress from a killed one.
    ::flock(m_temporary.handle(), LOCK_EX);
    return {};
}

void AtomicFileWriter::write(QByteArrayView bytes) {
    // After the first failure later writes are skipped, and commit returns that error without
    // renaming anything.
    if (m_error.isEmpty() && m_temporary.write(bytes.data(), bytes.size()) != bytes.size())
        m_error = QStringLiteral("Cannot write %1: %2").arg(m_temporary.fileName(), m_temporary.errorString());
}

QString AtomicFileWriter::commit() {
    if (!m_error.isEmpty())
        return m_error;
    if (!m_temporary.flush())
        return QStringLiteral("Cannot write %1: %2").arg(m_temporary.fileName(), m_temporary.errorString());
    if (::fsync(m_temporary.handle()) != 0)
        return QStringLiteral("Cannot flush %1: %2")
            .arg(m_temporary.fileName(), QString::fromLocal8Bit(strerror(errno)));
    // rename replaces the target in one step because the temporary sits in the same directory. On
    // failure auto-removal is still on, so the temporary is deleted along with the writer.
    if (::rename(QFile::encodeName(m_temporary.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        return QStringLiteral("Cannot replace %1: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno)));
    // The temporary name no longer exists after the rename, and this keeps QTemporaryFile from
    // trying to remove it.
    m_temporary.setAutoRemove(false);
    // Make the rename itself durable.
    const int directory = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return {};
}

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    AtomicFileWriter writer(path);
    if (QString error = writer.open(); !error.isEmpty())
        return error;
    writer.write(bytes);
    return writer.commit();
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
        // Requires exactly six letters or digits after the prefix, so a file such as
        // "<name>.saving-old" is left alone.
        if (!uniquePart.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(store.absolutePath() + QLatin1Char('/') + name);
        // With O_NOFOLLOW a symbolic link fails to open and is skipped, so only a plain entry of
        // that name is locked and unlinked.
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
