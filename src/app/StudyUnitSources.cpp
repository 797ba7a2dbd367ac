/*
 * Adapts the document search to the study assistant's source callback. Each question refreshes the
 * index, then finds passages. Each hit becomes a passage carrying the unit title, file path, page
 * and matched words.
 */
#include "app/StudyUnitSources.h"

#include "documents/DocumentSearch.h"

#include <QPointer>

namespace {

StudyPassage passageOf(const QString& folder, const SearchHit& hit) {
    StudyPassage passage;
    passage.source.unit = DocumentSearch::titleOf(hit.name);
    passage.source.path = folder + QLatin1Char('/') + hit.name;
    passage.source.page = hit.page;
    for (const PassageRun& run : hit.passage) {
        passage.text += run.text;
        // Matched runs are collected once regardless of case: "Cell" and "cell" give one word.
        if (run.matched && !passage.source.words.contains(run.text, Qt::CaseInsensitive))
            passage.source.words.append(run.text);
    }
    return passage;
}

} // namespace

StudySources downloadedStudyUnits(DocumentSearch& search) {
    // The QPointer lets a source that outlives the search answer with an empty list instead.
    return [search = QPointer<DocumentSearch>(&search)](const QString& question, QObject* context,
                                                        StudyPassagesDone done) {
        if (!search) {
            done({});
            return;
        }
        search->refresh();
        search->findPassages(question, context,
                             [folder = search->folder(), done = std::move(done)](const QList<SearchHit>& hits) {
                                 QList<StudyPassage> passages;
                                 for (const SearchHit& hit : hits)
                                     passages.append(passageOf(folder, hit));
                                 done(passages);
                             });
    };
}
