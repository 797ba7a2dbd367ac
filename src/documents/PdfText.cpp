#include "documents/PdfText.h"

#include <QPdfDocument>
#include <QPdfSelection>

std::optional<QStringList> readPdfPageTexts(const QString& path, const std::atomic_bool* stop) {
    QPdfDocument document;
    // A document without pages has nothing to search either: it is one that did not load right.
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() <= 0)
        return std::nullopt;
    QStringList pages;
    const int count = document.pageCount();
    pages.reserve(count);
    for (int page = 0; page < count; ++page) {
        if (stop && stop->load())
            return std::nullopt;
        pages.append(document.getAllText(page).text());
    }
    return pages;
}
