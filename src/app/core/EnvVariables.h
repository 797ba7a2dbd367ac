#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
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

// Applies the key file's line rules to `bytes` (Latin-1, LF split, the pattern
// "([^=]+)=(.*)" with trimming) and inserts every entry found. Returns how many
// lines gave an entry.
int loadEnvFileBytes(const QByteArray& bytes);

// The line rules alone, for tests: key → value pairs in file order.
QList<QPair<QString, QString>> parseEnvFile(const QByteArray& bytes);

// Downloads "data/keys.env" from Cloud Storage into EnvVariables. Completes in
// every case (calls `done`), after the entries were loaded or the failure logged.
void downloadAndLoadEnvFile(QObject* context, std::function<void()> done);
