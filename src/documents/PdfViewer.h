#pragma once

#include "documents/PdfPageLayout.h"

#include <QBuffer>
#include <QHash>
#include <QList>
#include <QPdfView>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

class PdfTextReader;
class QPdfDocument;
class QPdfSearchModel;
class QLabel;

// The PDF view of both viewer screens: pages one under the other, scaled to the
// width of the window, and every match of the current search highlighted. The
// stock view draws no search results, so they are painted over its pages here,
// from page sizes and matches gathered as they come: a paint never calls into the
// document, whatever its page count.
// Every page the PDF library draws or searches is parsed, and a page can be made to
// take for ever and all memory doing so. So the helper process (PdfTextReader) reads
// the document first, under limits: the view shows the pages it has read, searches
// wait for the whole document, and a document it gives up on is not shown ("The
// document could not be loaded.").
class PdfViewer final : public QPdfView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfViewer)
public:
    explicit PdfViewer(QWidget* parent = nullptr);
    ~PdfViewer() override;

    // Fetches the document into memory (it is never saved) and shows it once it is read.
    void openUrl(const QUrl& url);
    void openFile(const QString& path);
    // Shows a document already in memory, once it is read.
    void openData(const QByteArray& bytes);

    // Highlights every match of `text` (case-blind); empty text clears the highlights.
    void search(const QString& text);
    void clearSelection();
    QString searchText() const;
    // Highlights every match of each word (case-blind), beside the search's own matches.
    void highlightWords(const QStringList& words);
    QStringList highlightedWords() const;
    // Shows `page` (0-based) at the top once the document is loaded and laid out.
    void goToPage(int page);

    QPdfDocument* pdf() const { return m_document; }
    // Matches over the whole document.
    int matchCount() const;
    // Where the highlights of the pages in sight are drawn, in viewport coordinates.
    QList<QRect> highlightRects() const;
    // Where a page is drawn, in viewport coordinates (empty when unknown).
    QRect pageRect(int page) const;

Q_SIGNALS:
    // The document is shown (or could not be loaded).
    void loaded(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reset();
    void detach();
    void loadDocument();
    void pagesChecked(int pages);
    void checkFinished(const std::optional<QStringList>& pages);
    void attachSearch(QPdfSearchModel* model);
    void showWhenChecked();
    void keepToCheckedPages();
    void fail();
    void documentStatusChanged();
    void showMessage(const QString& text);
    void goToPendingPage();
    QList<QPdfSearchModel*> searchModels() const;
    void watchSearch(QPdfSearchModel* model);
    void keepMatches(const QPdfSearchModel* model, int first, int last);
    void readPageSizes();
    const PdfPageLayout& layout() const;

    QPdfDocument* m_document;
    QPdfSearchModel* m_search;
    QList<QPdfSearchModel*> m_wordSearches;
    int m_pendingPage = -1;
    PdfTextReader* m_check;
    int m_checkedPages = 0; // pages the helper has read
    bool m_checked = false; // all of them
    bool m_shown = false;   // the view has the document
    QString m_path;         // the document's file, or
    QByteArray m_data;      // its bytes
    QBuffer m_buffer;
    QLabel* m_message = nullptr;
    // Laid out again for a new width on first use after it changed.
    mutable PdfPageLayout m_layout;
    // Each search's matches by page, in points, as the search finds them.
    QHash<const QPdfSearchModel*, QHash<int, QList<QRectF>>> m_matches;
};
