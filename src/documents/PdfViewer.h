#pragma once

#include <QBuffer>
#include <QList>
#include <QPdfView>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QPdfDocument;
class QPdfSearchModel;
class QLabel;

// The PDF view of both viewer screens: pages one under the other, scaled to the
// width of the window, and every match of the current search highlighted. The
// stock view draws no search results, so they are painted over its pages here.
class PdfViewer final : public QPdfView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfViewer)
public:
    explicit PdfViewer(QWidget* parent = nullptr);
    ~PdfViewer() override;

    // Fetches the document into memory (it is never saved) and shows it.
    void openUrl(const QUrl& url);
    void openFile(const QString& path);
    // Shows a document already in memory.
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
    // The document finished loading (or failed to).
    void loaded(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void documentStatusChanged();
    void showMessage(const QString& text);
    void goToPendingPage();
    QList<QPdfSearchModel*> searchModels() const;

    QPdfDocument* m_document;
    QPdfSearchModel* m_search;
    QList<QPdfSearchModel*> m_wordSearches;
    int m_pendingPage = -1;
    QBuffer m_buffer;
    QByteArray m_data;
    QLabel* m_message = nullptr;
};
