/*
 * Builds one process-wide key → value table: load() fills it from the built-in INI resource and
 * then lays the override file over it key by key. value(), setForTesting() and all() each call
 * load() first when the table is still empty. Emptiness is the only sign of "not loaded", so while
 * both reads yield nothing, every such call reads the files again.
 */
#include "platform/Settings.h"

#include "platform/Address.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A function-local static, so the table exists on first use whatever the order of static
// initialisation.
QHash<QString, QString>& table() {
    static QHash<QString, QString> values;
    return values;
}

} // namespace

QString Settings::userFile() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configHome + QStringLiteral("/Tavrin/settings.ini");
}

QString Settings::overrideFile() {
    QString named = qEnvironmentVariable("TAVRIN_SETTINGS");
    if (!named.isEmpty())
        return named;
    const QString candidate = userFile();
    return QFileInfo::exists(candidate) ? candidate : QString();
}

QHash<QString, QString> Settings::readIni(const QString& path, bool* ok) {
    QHash<QString, QString> values;
    QFile probe(path);
    // QSettings treats a missing file as an empty one without reporting an error, so a plain open
    // is tried first to tell that case apart.
    if (!probe.open(QIODevice::ReadOnly)) {
        *ok = false;
        return values;
    }
    probe.close();
    QSettings ini(path, QSettings::IniFormat);
    *ok = ini.status() == QSettings::NoError;
    const QStringList keys = ini.allKeys();
    for (const QString& key : keys) {
        // Sections become prefixes: "[api] base=x" arrives as "api/base" and is stored as
        // "api.base".
        QString dotted = key;
        dotted.replace(QLatin1Char('/'), QLatin1Char('.'));
        // QSettings splits an unquoted value at commas; join it back.
        const QVariant raw = ini.value(key);
        values.insert(dotted, raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QLatin1Char(','))
                                                                     : raw.toString());
    }
    return values;
}

void Settings::load() {
    bool ok = false;
    table() = readIni(QStringLiteral(":/config/settings.ini"), &ok);
    if (!ok)
        qCCritical(lcPlatform) << "Built-in settings could not be read";

    const QString path = overrideFile();
    if (path.isEmpty())
        return;
    const QHash<QString, QString> overrides = readIni(path, &ok);
    if (!ok) {
        qCWarning(lcPlatform).noquote() << "Settings file could not be read, using the defaults:" << path;
        return;
    }
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        // An unknown key is only warned about; it is still inserted, so value() finds it.
        if (!table().contains(it.key()))
            qCWarning(lcPlatform).noquote() << "Unknown setting in" << path << ":" << it.key();
        table().insert(it.key(), it.value());
    }
}

QString Settings::value(const QString& key) {
    if (table().isEmpty())
        load();
    const auto it = table().constFind(key);
    if (it == table().cend()) {
        qCCritical(lcPlatform).noquote() << "Unknown setting requested:" << key;
        return {};
    }
    return it.value();
}

QString Settings::address(const QString& key, const QString& path) {
    return joinAddress(value(key), path);
}

// Loads first: inserting into an empty table would make it non-empty, so the lazy load would never
// run and every default would be missing.
void Settings::setForTesting(const QString& key, const QString& value) {
    if (table().isEmpty())
        load();
    table().insert(key, value);
}

const QHash<QString, QString>& Settings::all() {
    if (table().isEmpty())
        load();
    return table();
}
