/*
 * Holds a process-wide key to value map and fills it from a key file fetched from Cloud Storage.
 * downloadAndLoadEnvFile asks CloudBackend for the bytes, loadEnvFileBytes hands them to
 * parseEnvFile, and each pair goes through EnvVariables::insert into the one static map that every
 * EnvVariables method reads. Parsing is line by line and skips lines it cannot read rather than
 * failing.
 */
#include "app/core/EnvVariables.h"

#include "app/core/CloudBackend.h"
#include "platform/Log.h"

#include <QRegularExpression>

namespace {

// A function-local static, so the map is built on first use and shared by every EnvVariables
// method and by loadEnvFileBytes.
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

// A line with no "=" yields no match and is skipped. The key stops at the first "=", so any
// further "=" stays in the value. For example, " A = b=c \r" gives key "A" and value "b=c".
// Duplicate keys are kept in file order here.
QList<QPair<QString, QString>> parseEnvFile(const QByteArray& bytes) {
    // The key runs up to the first "=" of the match; the value is the rest of
    // the line, stopping at a carriage return the way a line-bound "." would.
    static const QRegularExpression entry(QStringLiteral("([^=]+)=([^\\r\\n]*)"));
    QList<QPair<QString, QString>> found;
    const QString text = QString::fromLatin1(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        found.append({match.captured(1).trimmed(), match.captured(2).trimmed()});
    }
    return found;
}

int loadEnvFileBytes(const QByteArray& bytes) {
    // Entries are inserted in file order, so for a repeated key the last line wins, yet each of
    // its lines still adds to the returned count.
    const auto found = parseEnvFile(bytes);
    for (const auto& [key, value] : found)
        EnvVariables::insert(key, value);
    return int(found.size());
}

void downloadAndLoadEnvFile(QObject* context, std::function<void()> done) {
    CloudBackend::instance().downloadObject(
        QStringLiteral("data/keys.env"), context,
        [done = std::move(done)](const std::optional<QByteArray>& bytes, const CloudError& error) {
            // Both failure branches only log, with different prefixes, and leave the map as it
            // was.
            if (bytes) {
                loadEnvFileBytes(*bytes);
                qCInfo(lcApp).noquote() << QStringLiteral("Env file loaded manually");
            } else if (error.code == QLatin1String("not-configured")) {
                // No project to make a reference into.
                qCWarning(lcApp).noquote() << QStringLiteral("Error in downloadAndLoadEnvFile: ") + error.toString();
            } else {
                qCWarning(lcApp).noquote() << QStringLiteral("Error downloading file: ") + error.toString();
            }
            // Called on success and on either failure, so a caller waiting on `done` always goes
            // on.
            done();
        });
}
