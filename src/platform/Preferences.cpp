#include "platform/Preferences.h"

#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Opened afresh for every call: the store is tiny, and the path follows
// QStandardPaths' test mode without any cached state going stale.
std::unique_ptr<QSettings> open() {
    const QString path = Preferences::filePath();
    // A store an earlier version left open to others is closed before anything is read from it.
    if (PrivateFiles::restrictToUser(path))
        PrivateFiles::makeDir(QFileInfo(path).absolutePath());
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// The store holds the student's ID details: its folder is 0700 and the file 0600 before anything is
// written, and QSettings' save keeps the permissions of the file it replaces.
std::unique_ptr<QSettings> openForWriting() {
    const QString path = Preferences::filePath();
    if (!PrivateFiles::makeDir(QFileInfo(path).absolutePath()) || !PrivateFiles::createForUser(path))
        qCWarning(lcPlatform).noquote() << QStringLiteral("Could not make the preferences private: ") + path;
    return open();
}

void commit(QSettings& settings) {
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcPlatform).noquote() << QStringLiteral("Could not write preferences to ") + settings.fileName();
}

} // namespace

QString Preferences::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

std::optional<QString> Preferences::getString(const QString& key) {
    const auto settings = open();
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> Preferences::getBool(const QString& key) {
    const auto settings = open();
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    // INI keeps no types: a boolean comes back as the text "true" or "false".
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void Preferences::setString(const QString& key, const QString& value) {
    const auto settings = openForWriting();
    settings->setValue(key, value);
    commit(*settings);
}

void Preferences::setBool(const QString& key, bool value) {
    const auto settings = openForWriting();
    settings->setValue(key, value);
    commit(*settings);
}

void Preferences::remove(const QString& key) {
    const auto settings = openForWriting();
    settings->remove(key);
    commit(*settings);
}

void Preferences::clear() {
    const auto settings = openForWriting();
    settings->clear();
    commit(*settings);
}
