/*
 * Keeps the documents of a read as a compact JSON file and reads them back, with both directions
 * of disk work queued on one shared worker thread. keep serializes in the caller's order and hands
 * the bytes to an atomic file write. read parses the file on the worker and passes the result to a
 * callback on the context's thread. serialize and parse are inverses over the shape
 * {"documents":[{"id":…,"fields":…}]}, with fields in the store's encoding.
 */
#include "updates/OfflineCopy.h"

#include "cloud/FirestoreValues.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// One worker for every copy: keeping and reading never overlap, and run in the order asked.
QThreadPool& diskWorker() {
    // The pool is function-static, so it is built on first use and every OfflineCopy shares it.
    // With one thread, tasks run one at a time in the order they were queued.
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

OfflineCopy::OfflineCopy(QString fileName)
    : m_fileName(std::move(fileName)) {}

QString OfflineCopy::filePath() const {
    const QString dir = Paths::dataDir();
    // Without a data folder there is no path: keep then returns at once, and read answers nullopt.
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + m_fileName;
}

void OfflineCopy::keep(const QList<CloudDocument>& documents) const {
    // The queued lambda holds its own path and documents, so the write can finish after the
    // caller's list is gone.
    const QString path = filePath();
    if (path.isEmpty())
        return;
    // A copy that cannot be written leaves the one before; the read itself has succeeded anyway.
    (void)QtConcurrent::run(&diskWorker(), [path, documents] { writeFileAtomically(path, serialize(documents)); });
}

void OfflineCopy::read(QObject* context, ReadDone done) const {
    const QString path = filePath();
    QtConcurrent::run(&diskWorker(), [path]() -> std::optional<QList<CloudDocument>> {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return parse(file.readAll());
    }).then(context, [done = std::move(done)](const std::optional<QList<CloudDocument>>& documents) {
        done(documents);
    });
}

QByteArray OfflineCopy::serialize(const QList<CloudDocument>& documents) {
    QJsonArray entries;
    for (const CloudDocument& document : documents)
        entries.append(QJsonObject{{QStringLiteral("id"), document.id},
                                   {QStringLiteral("fields"), encodeFirestoreFields(document.fields)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("documents"), entries}}).toJson(QJsonDocument::Compact);
}

std::optional<QList<CloudDocument>> OfflineCopy::parse(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Bytes that are not JSON, or JSON without a "documents" array, end as nullopt, the same as a
    // missing file.
    const QJsonValue entries = doc.object().value(QStringLiteral("documents"));
    if (!entries.isArray())
        return std::nullopt;
    QList<CloudDocument> documents;
    const QJsonArray list = entries.toArray();
    for (const QJsonValue entry : list) {
        const QJsonObject object = entry.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        // An entry with no id, or one that is not an object, is dropped and the rest still load:
        // [{"id":"a"},{"fields":{}}] yields one document.
        if (id.isEmpty())
            continue;
        documents.append({id, decodeFirestoreFields(object.value(QStringLiteral("fields")).toObject())});
    }
    return documents;
}
