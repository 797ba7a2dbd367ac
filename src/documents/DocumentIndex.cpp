/*
 * Keeps the full-text index of the documents in SQLite. A documents table holds one row per file
 * with its stamp and whether it was readable. An FTS5 pages table holds one row per page, and its
 * rowid packs the document id and the page number. putDocument, putUnreadable and remove each wrap
 * clearDocument and their inserts in one transaction. Searches map page rowids back to readable
 * document names and turn FTS5's marked text into PassageRun lists, taken straight from snippet()
 * or cut here from highlight().
 */
#include "documents/DocumentIndex.h"

#include "documents/DocumentsLog.h"
#include "documents/QuestionQuery.h"
#include "documents/SearchQuery.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

#include <functional>

namespace {

// 2: marks are word characters, so a Devanagari word is one token and not cut at every vowel sign.
constexpr int kSchemaVersion = 2;
// A page's row id is its document's id shifted left by this, plus the page number, so that a
// document's pages are one range of row ids.
constexpr int kPageBits = 20;
// kMaxPage is 1048575. Example: page 5 of document 3 gets rowid (3 << 20) | 5 = 3145733.
constexpr qint64 kMaxPage = (qint64(1) << kPageBits) - 1;
// Marks around matched words in snippets; control characters are taken out of page texts.
constexpr char16_t kMatchStart = u'\x02';
// These are the char(2) and char(3) that the search queries pass to snippet() and highlight().
constexpr char16_t kMatchEnd = u'\x03';

// One prepared statement, finalised when it goes.
class Statement final {
public:
    Statement(sqlite3* db, const char* sql) {
        // When preparing fails, m_stmt stays null, so step() returns SQLITE_ERROR and every
        // caller's loop ends at once.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            qCWarning(lcDocuments).noquote()
                << QStringLiteral("Search index: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    void bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` is destroyed when bind
        // returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    bool run() {
        const int result = step();
        return result == SQLITE_DONE || result == SQLITE_ROW;
    }
    void reset() {
        sqlite3_reset(m_stmt);
        // Resetting and clearing lets the same statement be bound and run again, as putDocument
        // does for every page.
        sqlite3_clear_bindings(m_stmt);
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // The text is fetched before the byte count, so the count is for the UTF-8 form just returned.
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite allocates `message` only when it reports an error; it is freed after logging.
    qCWarning(lcDocuments).noquote() << QStringLiteral("Search index: ") + QString::fromUtf8(message);
    sqlite3_free(message);
    return false;
}

// Opens the file as a sound index of this version, making the tables in a new file; null otherwise.
sqlite3* openIndex(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // The handle is closed even though opening failed, because sqlite3_open_v2 may still have
        // allocated one.
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    bool sound = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=NORMAL");
    int version = -1;
    if (sound) {
        Statement check(db, "PRAGMA quick_check");
        // quick_check returns the single row "ok" for an intact file; anything else marks the file
        // unsound.
        sound = check.step() == SQLITE_ROW && check.text(0) == QLatin1String("ok");
        Statement user(db, "PRAGMA user_version");
        if (sound && user.step() == SQLITE_ROW)
            version = int(user.integer(0));
    }
    // A user_version of 0 means a file with no schema yet. The tables and user_version 2
    // (kSchemaVersion) are written in one transaction. Any other version, 1 included, is refused,
    // and open then deletes and rebuilds the file.
    if (sound && version == 0)
        sound = exec(db, "BEGIN;"
                         "CREATE TABLE documents(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
                         " size INTEGER NOT NULL, modified INTEGER NOT NULL, readable INTEGER NOT NULL);"
                         "CREATE VIRTUAL TABLE pages USING fts5(body, page UNINDEXED,"
                         " tokenize = \"unicode61 remove_diacritics 2 categories 'L* N* Co M*'\");"
                         "PRAGMA user_version = 2;"
                         "COMMIT;");
    else if (sound)
        sound = version == kSchemaVersion;
    if (!sound) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Page text as the index keeps it: without control characters, which could pass for match marks.
QString cleanPageText(QString text) {
    // Tabs and newlines stay; every other character below 0x20, \x02 and \x03 included, becomes a
    // space, so the only marks in snippet or highlight output are FTS5's own.
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            c = u' ';
    return text;
}

// Splits snippet() output at the marks into plain and matched runs, turns every run of whitespace
// into one space, and trims the outer spaces of the first and last run. Example: "a \x02cat\x03
// sat" gives {"a ", plain}, {"cat", matched}, {" sat", plain}.
QList<PassageRun> parsePassage(const QString& snippet) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QList<PassageRun> runs;
    QString text;
    bool matched = false;
    const auto flush = [&] {
        if (!text.isEmpty())
            runs.append({text, matched});
        text.clear();
    };
    for (const QChar c : snippet) {
        if (c == kMatchStart || c == kMatchEnd) {
            flush();
            matched = c == kMatchStart;
        } else {
            text.append(c);
        }
    }
    flush();
    for (PassageRun& run : runs)
        run.text.replace(space, QStringLiteral(" "));
    if (!runs.isEmpty()) {
        while (runs.front().text.startsWith(u' '))
            runs.front().text.remove(0, 1);
        while (runs.back().text.endsWith(u' '))
            runs.back().text.chop(1);
    }
    return runs;
}

// A whole page with its matched words marked, as plain text with spaces collapsed and the matched
// stretches as ranges of it.
struct MarkedPage {
    QString text;
    QList<std::pair<qsizetype, qsizetype>> matches; // [start, end)
};

// Drops the marks and collapses whitespace, giving a space only before a later visible character
// or match start and never at the very start, so match ranges index the collapsed text. Example: "
// a\n\x02b\x03 " gives text "a b" with one match [2, 3).
MarkedPage readMarkedPage(const QString& highlighted) {
    MarkedPage page;
    bool pendingSpace = false;
    for (const QChar c : highlighted) {
        if (c == kMatchStart) {
            if (pendingSpace && !page.text.isEmpty())
                page.text.append(u' ');
            pendingSpace = false;
            page.matches.append({page.text.size(), page.text.size()});
        } else if (c == kMatchEnd) {
            // An end mark without a preceding start mark is ignored.
            if (!page.matches.isEmpty())
                page.matches.back().second = page.text.size();
        } else if (c.isSpace()) {
            pendingSpace = true;
        } else {
            if (pendingSpace && !page.text.isEmpty())
                page.text.append(u' ');
            pendingSpace = false;
            page.text.append(c);
        }
    }
    return page;
}

// The window of `length` characters that holds the most different matched words (then the most
// matches), centred on them and shrunk to whole words; [start, end) of the page's text.
std::pair<qsizetype, qsizetype> bestWindow(const MarkedPage& page, qsizetype length) {
    const qsizetype size = page.text.size();
    // A page that fits, or one with no matches, is shown from its start.
    if (size <= length || page.matches.isEmpty())
        return {0, qMin(size, length)};
    const auto& matches = page.matches;
    QHash<QString, int> inWindow;
    qsizetype bestFirst = 0, bestLast = 0, last = -1;
    int bestDistinct = 0;
    // Two-pointer sweep. For each first match, `last` grows while the next match ends within
    // `length` characters of the first one's start. `inWindow` counts the lower-cased words of
    // matches first..last.
    for (qsizetype first = 0; first < matches.size(); ++first) {
        // `last` never falls behind first - 1, so the window can be empty when the first match
        // alone is longer than `length`.
        last = qMax(last, first - 1);
        while (last + 1 < matches.size() && matches.at(last + 1).second <= matches.at(first).first + length) {
            ++last;
            const auto [start, end] = matches.at(last);
            ++inWindow[page.text.mid(start, end - start).toLower()];
        }
        const int distinct = int(inWindow.size());
        // The strict comparisons keep the earliest window among equal ones; more matches break a
        // tie in distinct words.
        if (distinct > bestDistinct || (distinct == bestDistinct && last - first > bestLast - bestFirst)) {
            bestDistinct = distinct;
            bestFirst = first;
            bestLast = last;
        }
        if (last < first)
            continue; // a single match longer than the window
        const auto [start, end] = matches.at(first);
        const QString word = page.text.mid(start, end - start).toLower();
        // The first match's word leaves the count before `first` moves on; it was added only when
        // `last` reached it, which the check above ensures.
        if (--inWindow[word] == 0)
            inWindow.remove(word);
    }
    const qsizetype clusterStart = matches.at(bestFirst).first;
    // qMax covers a best window that stayed empty, where bestLast is behind bestFirst.
    const qsizetype clusterEnd = matches.at(qMax(bestFirst, bestLast)).second;
    // Centres the window on the cluster. Example: size 1000, length 200 and a cluster at 500..540
    // give start (1040 - 200) / 2 = 420 and end 620. The bound keeps the window inside the text,
    // since size > length here.
    qsizetype start = qBound<qsizetype>(0, (clusterStart + clusterEnd - length) / 2, size - length);
    qsizetype end = start + length;
    // Whole words at both ends, as long as the matched words stay inside.
    if (start > 0) {
        // A space just before `start` leaves `start` unchanged. Otherwise `start` moves past the
        // next space, but only while that stays before the cluster.
        const qsizetype space = page.text.indexOf(u' ', start - 1);
        if (space >= 0 && space < clusterStart)
            start = space + 1;
    }
    if (end < size) {
        // `end` moves back to the last space at or before it, but only if that space does not cut
        // into the cluster.
        const qsizetype space = page.text.lastIndexOf(u' ', end);
        if (space >= clusterEnd)
            end = space;
    }
    return {start, end};
}

// About `length` characters of the page around its matched words, "…" where the page goes on.
QList<PassageRun> cutPassage(const QString& highlighted, qsizetype length) {
    const MarkedPage page = readMarkedPage(highlighted);
    const auto [start, end] = bestWindow(page, length);
    QList<PassageRun> runs;
    const auto add = [&runs](const QString& text, bool matched) {
        if (text.isEmpty())
            return;
        if (!runs.isEmpty() && runs.back().matched == matched)
            runs.back().text += text;
        else
            runs.append({text, matched});
    };
    // Because add merges neighbouring runs of the same kind, the leading "…" becomes part of the
    // first plain run.
    if (start > 0)
        add(QStringLiteral("…"), false);
    qsizetype at = start;
    // Matches come in text order; each one is clipped to the window, and `at` tracks how far the
    // text has been copied.
    for (const auto& [matchStart, matchEnd] : page.matches) {
        if (matchEnd <= start || matchStart >= end)
            continue;
        const qsizetype from = qMax(matchStart, start);
        const qsizetype to = qMin(matchEnd, end);
        add(page.text.mid(at, from - at), false);
        add(page.text.mid(from, to - from), true);
        at = to;
    }
    add(page.text.mid(at, end - at), false);
    if (end < page.text.size())
        add(QStringLiteral("…"), false);
    return runs;
}

} // namespace

std::unique_ptr<DocumentIndex> DocumentIndex::open(const QString& path, QString* error) {
    // Checked before createForUser makes the file, so a new file that fails to open is not deleted
    // and retried.
    const bool existed = QFileInfo::exists(path);
    // SQLite gives its journals the permissions of the database file: made 0600 first, they are too.
    PrivateFiles::makeDir(QFileInfo(path).absolutePath());
    // Journal files already beside the database are restricted too, before SQLite opens them.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        PrivateFiles::restrictToUser(path + QLatin1String(suffix));
    PrivateFiles::createForUser(path);
    sqlite3* db = openIndex(path);
    bool rebuilt = false;
    // Only a file that existed before is deleted and opened again, and only once; a second failure
    // gives null.
    if (!db && existed) {
        qCWarning(lcDocuments).noquote() << QStringLiteral("Search index damaged, building it again: ") + path;
        // Only the index's own files: the database and the journals SQLite keeps beside it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        PrivateFiles::createForUser(path);
        db = openIndex(path);
        rebuilt = true;
    }
    if (!db) {
        if (error)
            *error = QStringLiteral("Could not open the search index at ") + path;
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<DocumentIndex>(new DocumentIndex(db, rebuilt));
}

DocumentIndex::DocumentIndex(sqlite3* db, bool rebuilt)
    : m_db(db)
    , m_rebuilt(rebuilt) {}

DocumentIndex::~DocumentIndex() {
    // m_db is never null here, since open returns no object without a connection.
    sqlite3_close(m_db);
}

QHash<QString, DocumentStamp> DocumentIndex::stamps() const {
    QHash<QString, DocumentStamp> result;
    Statement select(m_db, "SELECT name, size, modified FROM documents");
    while (select.step() == SQLITE_ROW) {
        DocumentStamp stamp{select.text(0), select.integer(1), select.integer(2)};
        result.insert(stamp.name, stamp);
    }
    return result;
}

bool DocumentIndex::clearDocument(const QString& name) {
    // A name the index does not hold counts as cleared, so putDocument and remove succeed for a
    // new or absent document.
    Statement find(m_db, "SELECT id FROM documents WHERE name = ?");
    find.bind(1, name);
    if (find.step() != SQLITE_ROW)
        return true;
    const qint64 id = find.integer(0);
    // Deletes the document's whole rowid range. Example: id 3 covers rowids 3145728 through
    // 4194303.
    Statement pages(m_db, "DELETE FROM pages WHERE rowid BETWEEN ? AND ?");
    pages.bind(1, id << kPageBits);
    pages.bind(2, (id << kPageBits) | kMaxPage);
    Statement document(m_db, "DELETE FROM documents WHERE id = ?");
    document.bind(1, id);
    // Both deletes run inside the caller's transaction, so a failure on either is undone by its
    // ROLLBACK.
    return pages.run() && document.run();
}

qint64 DocumentIndex::upsertDocument(const DocumentStamp& stamp, bool readable) {
    // A plain INSERT is enough because clearDocument removed any row with this name first; the
    // UNIQUE name would refuse a second one. The result is the new id, or -1 on failure.
    Statement insert(m_db, "INSERT INTO documents(name, size, modified, readable) VALUES (?, ?, ?, ?)");
    insert.bind(1, stamp.name);
    insert.bind(2, stamp.size);
    insert.bind(3, stamp.modified);
    insert.bind(4, qint64(readable ? 1 : 0));
    return insert.run() ? sqlite3_last_insert_rowid(m_db) : -1;
}

bool DocumentIndex::putDocument(const DocumentStamp& stamp, const QStringList& pageTexts) {
    if (!exec(m_db, "BEGIN"))
        return false;
    bool ok = clearDocument(stamp.name);
    const qint64 id = ok ? upsertDocument(stamp, true) : -1;
    ok = id > 0;
    if (ok) {
        Statement insert(m_db, "INSERT INTO pages(rowid, body, page) VALUES (?, ?, ?)");
        // Pages past kMaxPage are dropped, so the page bits never reach into the document id.
        // Numbering starts at 1, so the page part of a rowid is never 0.
        const qint64 count = qMin<qint64>(pageTexts.size(), kMaxPage);
        for (qint64 page = 1; ok && page <= count; ++page) {
            insert.bind(1, (id << kPageBits) | page);
            insert.bind(2, cleanPageText(pageTexts.at(page - 1)));
            insert.bind(3, page);
            ok = insert.run();
            // Reset after every page so the next row can be bound on the same prepared statement.
            insert.reset();
        }
    }
    // Commits or rolls back, and reports success only when both the work and the COMMIT succeeded.
    return exec(m_db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool DocumentIndex::putUnreadable(const DocumentStamp& stamp) {
    if (!exec(m_db, "BEGIN"))
        return false;
    const bool ok = clearDocument(stamp.name) && upsertDocument(stamp, false) > 0;
    // Recording an unreadable document also deletes its earlier pages, so its old text stops
    // matching.
    return exec(m_db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool DocumentIndex::remove(const QString& name) {
    if (!exec(m_db, "BEGIN"))
        return false;
    const bool ok = clearDocument(name);
    return exec(m_db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

QList<SearchHit> DocumentIndex::search(const SearchQuery& query, int limit) const {
    if (query.isEmpty())
        return {};
    // snippet() takes column 0, the two marks, "…" for cut text and at most 16 tokens. FTS5's rank
    // is BM25 by default, and ascending order puts the best page first.
    return rankedPages("SELECT rowid, page, snippet(pages, 0, char(2), char(3), '…', 16) FROM pages"
                       " WHERE pages MATCH ? ORDER BY rank LIMIT ?",
                       query.matchExpression(), limit, parsePassage);
}

QList<SearchHit> DocumentIndex::passages(const QuestionQuery& query, int limit, int length) const {
    if (query.isEmpty())
        return {};
    // The whole page marked, cut here: FTS5's own snippets end at 64 words.
    return rankedPages("SELECT rowid, page, highlight(pages, 0, char(2), char(3)) FROM pages"
                       " WHERE pages MATCH ? ORDER BY rank LIMIT ?",
                       query.matchExpression(), limit,
                       [length](const QString& marked) { return cutPassage(marked, length); });
}

QList<SearchHit> DocumentIndex::rankedPages(const char* sql, const QString& match, int limit,
                                            const std::function<QList<PassageRun>(const QString&)>& passage) const {
    QList<SearchHit> hits;
    QHash<qint64, QString> names;
    // Only readable documents are mapped, so a page whose document row is missing or unreadable is
    // dropped. The result can therefore hold fewer than `limit` hits.
    Statement documents(m_db, "SELECT id, name FROM documents WHERE readable = 1");
    while (documents.step() == SQLITE_ROW)
        names.insert(documents.integer(0), documents.text(1));

    Statement select(m_db, sql);
    select.bind(1, match);
    select.bind(2, qint64(limit));
    int result = SQLITE_ERROR;
    while ((result = select.step()) == SQLITE_ROW) {
        // Shifting right by kPageBits recovers the document id from the page rowid.
        const QString name = names.value(select.integer(0) >> kPageBits);
        if (!name.isEmpty())
            hits.append({name, int(select.integer(1)), passage(select.text(2))});
    }
    // A step that ended on anything but SQLITE_DONE is logged, and the hits gathered so far are
    // still returned.
    if (result != SQLITE_DONE)
        qCWarning(lcDocuments).noquote() << QStringLiteral("Search index: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return hits;
}

QStringList DocumentIndex::unreadable() const {
    QStringList names;
    // Sorted by SQLite's default binary collation, so upper-case names come before lower-case
    // ones.
    Statement select(m_db, "SELECT name FROM documents WHERE readable = 0 ORDER BY name");
    while (select.step() == SQLITE_ROW)
        names.append(select.text(0));
    return names;
}
