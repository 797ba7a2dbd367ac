#pragma once

#include <QString>
#include <optional>

// The process-wide map filled from the remote key file. Values are secrets:
// nothing here ever logs them.
class EnvVariables final {
public:
    static std::optional<QString> value(const QString& key);
    static bool contains(const QString& key);
    static int count();
    // Adds or overwrites; nothing ever removes an entry.
    static void insert(const QString& key, const QString& value);
    static void clearForTesting();
};
