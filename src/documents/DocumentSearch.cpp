#include "documents/DocumentSearch.h"

#include "documents/DocumentsLog.h"
#include "documents/DownloadService.h"
#include "documents/PdfTextReader.h"
#include "documents/QuestionQuery.h"
#include "documents/SearchQuery.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <memory>

// Lives on the search thread; owns the index connection there. Every step is an event of that
// thread's loop and none waits: a document's pages are read by the helper process while the loop
// goes on, so searches run while a document is read, and stopping never waits for one.
class DocumentSearchWorker final : public QObject {
    Q_OBJECT
public:
    DocumentSearchWorker(DocumentSearch* owner, QString indexPath, QString folder, const std::atomic_int* latest,
                         const std::atomic_bool* stop)
        : m_owner(owner)
        , m_indexPath(std::move(indexPath))
        , m_folder(std::move(folder))
        , m_latest(latest)
        , m_stop(stop) {}

    void refresh() {
        if (!ensureIndex())
            return;
        const QHash<QString, DocumentStamp> known = m_index->stamps();
        QHash<QString, DocumentStamp> present;
        const QDir dir(m_folder);
        const QFileInfoList entries = m_folder.isEmpty()
                                          ? QFileInfoList{}
                                          : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries)
            if (entry.fileName().endsWith(DownloadService::kSuffix))
                present.insert(entry.fileName(),
                               {entry.fileName(), entry.size(), entry.lastModified().toMSecsSinceEpoch()});
        m_documents = int(present.size());
        bool changed = false;
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            if (!present.contains(it.key()))
                changed = m_index->remove(it.key()) || changed;
        m_queue.clear();
        const bool reading = m_reader && m_reader->isReading();
        for (const DocumentStamp& stamp : std::as_const(present))
            if (known.value(stamp.name) != stamp && !(reading && stamp.name == m_current.name))
                m_queue.append(stamp);
        std::sort(m_queue.begin(), m_queue.end(),
                  [](const DocumentStamp& a, const DocumentStamp& b) { return a.name < b.name; });
        // A check during a check starts the count again from what is left.
        m_done = 0;
        m_total = int(m_queue.size());
        reportProgress();
        if (changed)
            searchAgain();
        if (!m_queue.isEmpty() && !m_stepPosted)
            postStep();
    }

    void search(int serial, const QString& text) {
        m_lastText = text;
        // Only the newest of the searches waiting runs.
        if (serial != m_latest->load() || !ensureIndex())
            return;
        runSearch(serial);
    }

    QList<SearchHit> passages(const QString& question) {
        if (!ensureIndex())
            return {};
        return m_index->passages(QuestionQuery(question), DocumentSearch::kPassagePages,
                                 DocumentSearch::kPassageLength);
    }

private:
    bool ensureIndex() {
        if (m_index)
            return true;
        QString error;
        m_index = DocumentIndex::open(m_indexPath, &error);
        if (!m_index)
            qCWarning(lcDocuments).noquote() << error;
        return m_index != nullptr;
    }

    void postStep() {
        m_stepPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { step(); }, Qt::QueuedConnection);
    }

    void step() {
        m_stepPosted = false;
        if (m_queue.isEmpty() || m_stop->load() || (m_reader && m_reader->isReading()))
            return;
        const DocumentStamp stamp = m_queue.takeFirst();
        const QString path = m_folder + QLatin1Char('/') + stamp.name;
        // Read again now: the file may have changed or gone since the folder was listed.
        const QFileInfo info(path);
        if (!info.exists()) {
            advance();
            return;
        }
        m_current = {stamp.name, info.size(), info.lastModified().toMSecsSinceEpoch()};
        if (!m_reader) {
            m_reader = new PdfTextReader(PdfTextReader::Keep::Texts, this);
            connect(m_reader, &PdfTextReader::finished, this, &DocumentSearchWorker::documentRead);
        }
        m_reader->readFile(path);
    }

    void documentRead(const std::optional<QStringList>& pages) {
        if (m_stop->load())
            return;
        if (pages) {
            m_index->putDocument(m_current, *pages);
        } else {
            qCWarning(lcDocuments).noquote()
                << QStringLiteral("Could not be searched: ") + m_folder + QLatin1Char('/') + m_current.name;
            // Until it changes: the stamp is the one the file had when its reading began.
            m_index->putUnreadable(m_current);
        }
        advance();
    }

    void advance() {
        ++m_done;
        reportProgress();
        searchAgain();
        if (!m_queue.isEmpty())
            postStep();
    }

    void searchAgain() {
        if (!m_lastText.isEmpty())
            runSearch(m_latest->load());
    }

    void runSearch(int serial) {
        DocumentSearchResults results;
        results.text = m_lastText;
        results.folder = m_folder;
        results.hits = m_index->search(SearchQuery(m_lastText), DocumentSearch::kResultLimit);
        results.unreadable = m_index->unreadable();
        results.documents = m_documents;
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, latest = m_latest, serial, results] {
                if (serial == latest->load())
                    Q_EMIT owner->resultsReady(results);
            },
            Qt::QueuedConnection);
    }

    void reportProgress() {
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, done = m_done, total = m_total] { Q_EMIT owner->progress(done, total); },
            Qt::QueuedConnection);
    }

    DocumentSearch* m_owner;
    QString m_indexPath;
    QString m_folder;
    const std::atomic_int* m_latest;
    const std::atomic_bool* m_stop;
    std::unique_ptr<DocumentIndex> m_index;
    PdfTextReader* m_reader = nullptr;
    DocumentStamp m_current; // the document being read
    QList<DocumentStamp> m_queue;
    bool m_stepPosted = false;
    int m_done = 0;
    int m_total = 0;
    int m_documents = 0;
    QString m_lastText;
};

DocumentSearch::DocumentSearch(const QString& indexPath, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
    , m_thread(new QThread(this))
    , m_worker(new DocumentSearchWorker(this, indexPath, folder, &m_latestSearch, &m_stop)) {
    m_thread->setObjectName(QStringLiteral("documentSearch"));
    m_worker->moveToThread(m_thread);
    // Deleted on its own thread as that ends, killing a helper still reading.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
}

DocumentSearch::~DocumentSearch() {
    // No step of the worker waits for a document, so its loop ends after the event at hand (an
    // index transaction at most) and the helper is killed, not waited for.
    m_stop = true;
    m_thread->quit();
    m_thread->wait();
}

DocumentSearch& DocumentSearch::shared() {
    static QPointer<DocumentSearch> search;
    // The documents folder moves only in tests; the search follows it.
    if (search && search->folder() != Paths::documentsDir())
        delete search;
    if (!search) {
        // Without a data folder the index is a temporary one (SQLite's, for an empty name).
        const QString data = Paths::dataDir();
        search = new DocumentSearch(data.isEmpty() ? QString() : data + QStringLiteral("/search-index.sqlite"),
                                    Paths::documentsDir(), QCoreApplication::instance());
    }
    return *search;
}

void DocumentSearch::refresh() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->refresh(); }, Qt::QueuedConnection);
}

void DocumentSearch::search(const QString& text) {
    const int serial = ++m_latestSearch;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, serial, text] { worker->search(serial, text); }, Qt::QueuedConnection);
}

void DocumentSearch::findPassages(const QString& question, QObject* context, PassagesDone done) {
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, question, context = QPointer<QObject>(context), done = std::move(done)] {
            const QList<SearchHit> hits = worker->passages(question);
            QMetaObject::invokeMethod(
                this,
                [context, done, hits] {
                    if (context)
                        done(hits);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QString DocumentSearch::titleOf(const QString& fileName) {
    QString title = fileName;
    if (title.endsWith(DownloadService::kSuffix))
        title.chop(DownloadService::kSuffix.size());
    if (title.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        title.chop(4);
    return title.isEmpty() ? fileName : title;
}

#include "DocumentSearch.moc"
