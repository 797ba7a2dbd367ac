// The document search's query rule and the study assistant's question rule: whatever is typed (input:
// the text, as UTF-8) runs against a real FTS5 index without an SQL error, which the index logs and
// this target stops on, and a question's passages keep to their length.
#include "FuzzInput.h"
#include "documents/DocumentIndex.h"
#include "documents/QuestionQuery.h"
#include "documents/SearchQuery.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace {

DocumentIndex* searchIndex = nullptr;
QtMessageHandler previous = nullptr;
QString indexPath;

void removeIndex() {
    delete searchIndex;
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(indexPath + QLatin1String(suffix));
}

void stopOnIndexErrors(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("Search index: "))) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
    previous(type, context, message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    indexPath = QDir::tempPath() + QStringLiteral("/fuzz_search_query-%1.sqlite").arg(getpid());
    searchIndex = DocumentIndex::open(indexPath).release();
    FUZZ_CHECK(searchIndex);
    std::atexit(removeIndex);
    FUZZ_CHECK(searchIndex->putDocument(
        {QStringLiteral("unit.pdf-tavrin.pdf"), 1, 1},
        {QStringLiteral("A binary search tree; C++ and \"quotes\" NEAR OR NOT AND."),
         QStringLiteral("Hash tables, émigré naïve café, 数据结构. भारत की राजधानी दिल्ली है।")}));
    previous = qInstallMessageHandler(stopOnIndexErrors);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SearchQuery query(QString::fromUtf8(fuzzBytes(data, size)));
    const QList<SearchHit> hits = searchIndex->search(query, 10);
    FUZZ_CHECK(query.isEmpty() ? hits.isEmpty() : true);
    for (const SearchHit& hit : hits)
        FUZZ_CHECK(hit.page == 1 || hit.page == 2);

    constexpr int length = 40;
    const QuestionQuery question(QString::fromUtf8(fuzzBytes(data, size)));
    FUZZ_CHECK(question.words().size() <= QuestionQuery::kMaxWords);
    for (const SearchHit& hit : searchIndex->passages(question, 5, length)) {
        qsizetype characters = 0;
        for (const PassageRun& run : hit.passage)
            characters += run.text.size();
        // The window and an ellipsis at either end.
        FUZZ_CHECK(characters <= length + 2);
    }
    return 0;
}
