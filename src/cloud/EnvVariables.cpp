/*
 * Keeps key-file entries in one function-local static map, made on first use and shared by every
 * static member; value tells a missing key (nullopt) from a present empty one.
 */
#include "cloud/EnvVariables.h"

#include <QHash>

namespace {

QHash<QString, QString>& entries() {
    static QHash<QString, QString> map;
    return map;
}

} // namespace

std::optional<QString> EnvVariables::value(const QString& key) {
    const auto it = entries().constFind(key);
    if (it == entries().cend())
        return std::nullopt;
    return it.value();
}

bool EnvVariables::contains(const QString& key) {
    return entries().contains(key);
}

int EnvVariables::count() {
    return int(entries().size());
}

void EnvVariables::insert(const QString& key, const QString& value) {
    entries().insert(key, value);
}

void EnvVariables::clearForTesting() {
    entries().clear();
}
