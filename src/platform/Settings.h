#pragma once

#include <QHash>
#include <QString>

// Every web address, the Firebase configuration and the ad identifiers.
// Built-in defaults come from config/settings.ini (a resource); an INI file
// named by TAVRIN_SETTINGS, or else $XDG_CONFIG_HOME/Tavrin/settings.ini,
// overrides them key by key. Read once at start-up, never written.
class Settings final {
public:
    // Loads the defaults and the override file. Safe to call again (tests).
    static void load();

    // "section.key" → value; an unknown key is a programming error and reads as empty.
    static QString value(const QString& key);
    // The address under `key` with `path` after it (joinAddress in platform/Address.h).
    static QString address(const QString& key, const QString& path = {});

    // Tests point addresses at loopback servers.
    static void setForTesting(const QString& key, const QString& value);

    // The key → value table, for the README check and diagnostics.
    static const QHash<QString, QString>& all();

    // The user's settings file, $XDG_CONFIG_HOME/Tavrin/settings.ini, whether or not it exists.
    static QString userFile();
    // The file that overrides the defaults at start-up: TAVRIN_SETTINGS when set, else the
    // user's settings file when it exists; empty when the defaults serve alone.
    static QString overrideFile();

    // Reads one INI file into a key → value table ("section/key" becomes "section.key").
    static QHash<QString, QString> readIni(const QString& path, bool* ok);
};
