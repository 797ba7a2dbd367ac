#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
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
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    return dir;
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
