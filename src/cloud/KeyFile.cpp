/*
 * Turns the key file's lines into key/value pairs and inserts them into EnvVariables, either from
 * bytes already held or after downloading "data/keys.env" from Cloud Storage. Both paths share the
 * pure parseEnvFile and the insertion helper. The download path gives parsing to runOffThread and
 * does the insertion and the call to `done` in its completion callback.
 */
#include "cloud/KeyFile.h"

#include "cloud/CloudLog.h"
#include "cloud/CloudStorage.h"
#include "cloud/EnvVariables.h"
#include "platform/OffThread.h"

#include <QRegularExpression>
#include <QStringList>

QList<QPair<QString, QString>> parseEnvFile(const QByteArray& bytes) {
    // The key runs up to the first "=" of the match; the value is the rest of
    // the line, stopping at a carriage return the way a line-bound "." would.
    static const QRegularExpression entry(QStringLiteral("([^=]+)=([^\\r\\n]*)"));
    QList<QPair<QString, QString>> found;
    const QString text = QString::fromLatin1(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Blank or whitespace-only lines are dropped before matching, so they never count as
        // entries.
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        // Every entry is kept, duplicates included, in file order; what a repeated key does is up
        // to EnvVariables::insert.
        found.append({match.captured(1).trimmed(), match.captured(2).trimmed()});
    }
    return found;
}

namespace {

void insertEnvEntries(const QList<QPair<QString, QString>>& found) {
    for (const auto& [key, value] : found)
        EnvVariables::insert(key, value);
}

} // namespace

int loadEnvFileBytes(const QByteArray& bytes) {
    const auto found = parseEnvFile(bytes);
    insertEnvEntries(found);
    // This counts the entries found, not the lines of the file.
    return int(found.size());
}

void downloadAndLoadEnvFile(QObject* context, std::function<void()> done) {
    CloudStorage::instance().downloadObject(
        QStringLiteral("data/keys.env"), context,
        [context, done](const std::optional<QByteArray>& bytes, const CloudError& error) {
            // `bytes` is copied into the worker lambda, so parsing does not depend on the download
            // callback's argument outliving it.
            if (bytes) {
                runOffThread(
                    context, [bytes = *bytes] { return parseEnvFile(bytes); },
                    [done](const QList<QPair<QString, QString>>& found) {
                        insertEnvEntries(found);
                        qCInfo(lcCloud).noquote() << QStringLiteral("Env file loaded manually");
                        done();
                    });
                return;
            }
            // The two failure branches differ only in their log text; both fall through to `done`.
            if (error.code == QLatin1String("not-configured")) {
                // No project to make a reference into.
                qCWarning(lcCloud).noquote() << QStringLiteral("Error in downloadAndLoadEnvFile: ") + error.toString();
            } else {
                qCWarning(lcCloud).noquote() << QStringLiteral("Error downloading file: ") + error.toString();
            }
            // `done` is reached on failure too, so a caller waiting on it can always go on.
            done();
        });
}
