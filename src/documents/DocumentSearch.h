#pragma once

#include "documents/DocumentIndex.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class QThread;
class DocumentSearchWorker;

// What one search found, with the state of the folder it searched.
struct DocumentSearchResults {
    QString text;           // as typed
    QString folder;         // where the hits' files are
    QList<SearchHit> hits;  // best first
    QStringList unreadable; // documents that could not be searched, by name
    int documents = 0;      // downloaded documents in the folder at the last check
};
Q_DECLARE_METATYPE(DocumentSearchResults)

// Search inside the downloaded documents. The index follows the documents folder: refresh()
// indexes the documents that appeared or changed (by size and modification time) and drops those
// gone. Each document's pages are read by a helper process under limits (PdfTextReader); one
// beyond them is recorded as unreadable and not read again until it changes. Indexing and
// searching run on a worker thread of their own; each indexed document is committed on its own,
// so searches see it at once, and the last search runs again with it.
class DocumentSearch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentSearch)
public:
    // Results per search, at most.
    static constexpr int kResultLimit = 100;
    // Passages for a question: pages, at most, and characters in each, about.
    static constexpr int kPassagePages = 5;
    static constexpr int kPassageLength = 1200;
    using PassagesDone = std::function<void(const QList<SearchHit>& hits)>;

    DocumentSearch(const QString& indexPath, const QString& folder, QObject* parent = nullptr);
    // Stops indexing: a document being read is given up and its helper killed.
    ~DocumentSearch() override;

    // The program's one search: its index "search-index.sqlite" in the application data folder,
    // over the documents folder. Lives as long as the application object.
    static DocumentSearch& shared();

    QString folder() const { return m_folder; }

    // Checks the folder for new, changed and removed documents; returns at once.
    void refresh();
    // Searches for `text`; `resultsReady` answers. A newer search replaces one not yet run.
    void search(const QString& text);
    // The best passages for a question, any of its words matching (QuestionQuery), one per page, in
    // what is indexed so far. `done` runs on this object's thread, unless `context` has gone by then.
    void findPassages(const QString& question, QObject* context, PassagesDone done);

    // What a document is called: its file name without the download suffix and ".pdf".
    static QString titleOf(const QString& fileName);

Q_SIGNALS:
    // While indexing: `done` of `total` documents; done == total when the check is over.
    void progress(int done, int total);
    void resultsReady(const DocumentSearchResults& results);

private:
    QString m_folder;
    QThread* m_thread;
    DocumentSearchWorker* m_worker;
    std::atomic_int m_latestSearch{0};
    std::atomic_bool m_stop{false};
};
