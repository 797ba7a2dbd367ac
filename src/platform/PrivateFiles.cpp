/*
 * Creates and checks the app's files and folders with POSIX calls so that only the effective user
 * can reach them. Ownership is always compared with geteuid(). createForUser falls back to
 * restrictToUser for a name that already exists, and privateSubfolder relies on isPrivateDir to
 * accept a folder it did not itself create.
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateDir = S_IRWXU;
constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;

bool ownedByUser(const struct stat& info) {
    return info.st_uid == ::geteuid();
}

} // namespace

namespace PrivateFiles {

bool makeDir(const QString& dir) {
    if (dir.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    struct stat info {};
    const QByteArray native = QFile::encodeName(absolute);
    // lstat, not stat, so a symbolic link is seen as one and never chmod-ed. Only a real folder
    // owned by the user has its mode narrowed.
    if (::lstat(native.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return QFileInfo(absolute).isDir(); // a link to a folder is used as it is, never changed
        if (ownedByUser(info) && (info.st_mode & 0777) != kPrivateDir)
            ::chmod(native.constData(), kPrivateDir);
        return true;
    }
    const QString parent = QFileInfo(absolute).path();
    // Missing parents are made first, recursively. At the root, path() returns the path itself,
    // which ends the recursion.
    if (parent != absolute && !QFileInfo(parent).isDir() && !makeDir(parent))
        return false;
    // mkdir applies the umask, which can only take rights away: 0700 stays 0700 or less.
    return ::mkdir(native.constData(), kPrivateDir) == 0 || QFileInfo(absolute).isDir();
}

bool restrictToUser(const QString& file) {
    const QByteArray native = QFile::encodeName(file);
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from blocking.
    // The mode is then checked and changed on the same handle, so the file tested is the file
    // changed.
    const int handle = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (handle < 0)
        return false;
    struct stat info {};
    const bool changed = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && ownedByUser(info) &&
                         ((info.st_mode & 0777) == kPrivateFile || ::fchmod(handle, kPrivateFile) == 0);
    ::close(handle);
    return changed;
}

bool createForUser(const QString& file) {
    const QByteArray native = QFile::encodeName(file);
    const int handle = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
    if (handle >= 0) {
        ::close(handle);
        return true;
    }
    // With O_CREAT and O_EXCL, any existing name gives EEXIST, a symbolic link included. It then
    // passes only if restrictToUser can open it as a regular file of the user's.
    return errno == EEXIST && restrictToUser(file);
}

bool isPrivateDir(const QString& dir) {
    struct stat info {};
    return ::lstat(QFile::encodeName(dir).constData(), &info) == 0 && S_ISDIR(info.st_mode) && ownedByUser(info) &&
           (info.st_mode & 0077) == 0;
}

QString privateSubfolder(const QString& base, const QString& name) {
    if (base.isEmpty())
        return {};
    const QString dir = base + QLatin1Char('/') + name;
    if (::mkdir(QFile::encodeName(dir).constData(), kPrivateDir) != 0 && errno != EEXIST)
        return {};
    return isPrivateDir(dir) ? dir : QString();
}

} // namespace PrivateFiles
