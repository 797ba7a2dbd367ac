#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

// A downloaded document as the index knows it: changed when its size or modification time differ.
struct DocumentStamp {
    QString name; // file name inside the documents folder
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch

    bool operator==(const DocumentStamp&) const = default;
};

// A passage around a match, in runs of plain and matched text.
struct PassageRun {
    QString text;
    bool matched = false;

    bool operator==(const PassageRun&) const = default;
};

struct SearchHit {
    QString name;
    int page = 0; // 1-based
    QList<PassageRun> passage;
};

class QuestionQuery;
class SearchQuery;

// The full-text index of the downloaded documents: an SQLite database with one FTS5 row per page,
// ranked with BM25 and cut into passages with FTS5's snippet function. It is derived data: a
// file that cannot be opened as this index is deleted and the index built again from nothing.
// One object is one connection, used from one thread at a time.
class DocumentIndex final {
public:
    // Opens (or creates, or rebuilds) the index at `path`; null with `error` set when even a new
    // one cannot be made there.
    static std::unique_ptr<DocumentIndex> open(const QString& path, QString* error = nullptr);
    ~DocumentIndex();
    DocumentIndex(const DocumentIndex&) = delete;
    DocumentIndex& operator=(const DocumentIndex&) = delete;

    // Whether the last open found a damaged index and started again.
    bool wasRebuilt() const { return m_rebuilt; }

    // Every document the index holds, readable or not, by name.
    QHash<QString, DocumentStamp> stamps() const;
    // Replaces what the index holds of the document with these page texts, in one transaction.
    bool putDocument(const DocumentStamp& stamp, const QStringList& pageTexts);
    // Records a document that could not be read, so that it is reported and not read again unchanged.
    bool putUnreadable(const DocumentStamp& stamp);
    bool remove(const QString& name);

    // The best `limit` pages for the query, best first, each with a short passage.
    QList<SearchHit> search(const SearchQuery& query, int limit) const;
    // The best `limit` pages for a question, best first, each with about `length` characters around
    // the most of its matched words ("…" marks where the page goes on).
    QList<SearchHit> passages(const QuestionQuery& query, int limit, int length) const;
    // Names of the documents that could not be read, sorted.
    QStringList unreadable() const;

private:
    DocumentIndex(sqlite3* db, bool rebuilt);
    bool clearDocument(const QString& name);
    qint64 upsertDocument(const DocumentStamp& stamp, bool readable);
    // The rows of `sql` (match expression and limit bound in that order; rowid, page, marked text).
    QList<SearchHit> rankedPages(const char* sql, const QString& match, int limit,
                                 const std::function<QList<PassageRun>(const QString&)>& passage) const;

    sqlite3* m_db;
    bool m_rebuilt;
};
