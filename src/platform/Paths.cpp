/*
 * Resolves the folders the program writes to. Each one comes from a test override when set,
 * otherwise from QStandardPaths or the environment. The overrides are function-local statics that
 * only the setters change. documentsDir creates its folder with QDir, while dataDir and runtimeDir
 * create theirs private through PrivateFiles.
 */
#include "platform/Paths.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// Function-local, so the string exists before its first use; an empty value means no override.
QString& documentsOverride() {
    static QString dir;
    return dir;
}
QString& tempOverride() {
    static QString dir;
    return dir;
}
QString& dataOverride() {
    static QString dir;
    return dir;
}
} // namespace

QString Paths::documentsDir() {
    QString dir = documentsOverride();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        return {};
    if (!QDir().mkpath(dir))
        return {};
    return dir;
}

QString Paths::tempDir() {
    const QString& dir = tempOverride();
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

QString Paths::cacheDir() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString Paths::dataDir() {
    QString dir = dataOverride();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || !PrivateFiles::makeDir(dir))
        return {};
    return dir;
}

QString Paths::runtimeDir() {
    // The runtime folder is used only when it exists and only this user can reach it. If the app's
    // subfolder cannot be had there, the shared temporary folder is tried, with the effective user
    // id in the name.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFiles::isPrivateDir(runtime)) {
        if (QString dir = PrivateFiles::privateSubfolder(runtime, QStringLiteral("tavrin")); !dir.isEmpty())
            return dir;
    }
    return PrivateFiles::privateSubfolder(QDir::tempPath(), QStringLiteral("tavrin-%1").arg(::geteuid()));
}

void Paths::setDocumentsDirForTesting(const QString& dir) {
    documentsOverride() = dir;
}

void Paths::setTempDirForTesting(const QString& dir) {
    tempOverride() = dir;
}

void Paths::setDataDirForTesting(const QString& dir) {
    dataOverride() = dir;
}
