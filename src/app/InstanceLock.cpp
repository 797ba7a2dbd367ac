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
    return ::fstat(handle, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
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
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (handle < 0)
            return Outcome::Failed;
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
