#pragma once

#include <QString>
#include <optional>

// The persistent key-value store of strings and booleans (first-run flag,
// administrator name, ID details). Backed by an INI file in the
// application's config location, written at once on every change.
class Preferences final {
public:
    static std::optional<QString> getString(const QString& key);
    static std::optional<bool> getBool(const QString& key);
    static void setString(const QString& key, const QString& value);
    static void setBool(const QString& key, bool value);
    static void remove(const QString& key);
    static void clear();
    static QString filePath();
};
