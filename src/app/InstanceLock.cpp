#include "app/InstanceLock.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(int handle, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(handle, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Only a plain file of the user's serves as the lock (not a pipe or a device someone left at its name).
bool isOwnPlainFile(int handle) {
    struct stat opened {};
    return ::fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid();
}

} // namespace

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (m_handle < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_handle);
}

InstanceLock::Outcome InstanceLock::tryLock() {
    if (m_handle >= 0)
        return Outcome::Held;
    if (m_path.isEmpty())
        return Outcome::Failed;
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        // A symbolic link planted at the lock's name is never followed: the lock would truncate its target.
        const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (handle < 0)
            return Outcome::Failed;
        if (!isOwnPlainFile(handle)) {
            ::close(handle);
            return Outcome::Failed;
        }
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(handle);
            return error == EWOULDBLOCK ? Outcome::Taken : Outcome::Failed;
        }
        // A holder that was leaving may have removed the file between our open and our lock: a lock on
        // a file nobody else can find guards nothing, so take the one that is there now.
        if (!sameFile(handle, path)) {
            ::close(handle);
            continue;
        }
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        if (::ftruncate(handle, 0) != 0 ||
            ::write(handle, holder.constData(), size_t(holder.size())) != holder.size()) {
            ::unlink(path.constData());
            ::close(handle);
            return Outcome::Failed;
        }
        m_handle = handle;
        return Outcome::Held;
    }
}

qint64 InstanceLock::holder() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}
