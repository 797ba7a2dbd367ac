#pragma once

#include "platform/ui/Screen.h"

#include <QString>

class IconButton;
class PdfViewer;
class SearchField;
class TitleBar;

// A PDF from a web address, with text search and sharing of the address. The
// document is fetched into memory and never written to disk.
class PDFScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PDFScreen)
public:
    PDFScreen(const QString& url, const QString& title, QWidget* parent = nullptr);
    ~PDFScreen() override;

    // In search mode the back action only ends the search.
    bool handleBackRequest() override;

    QString url() const { return m_url; }
    QString title() const { return m_title; }
    bool isSearching() const { return m_searching; }
    PdfViewer* viewer() const { return m_viewer; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void startSearch();
    void search(const QString& text);
    void cancelSearch();
    bool onWillPop();
    void sharePDF();
    void redraw();

    QString m_url;
    QString m_title;
    bool m_searching = false;
    PdfViewer* m_viewer = nullptr;
    TitleBar* m_bar = nullptr;
    SearchField* m_searchField = nullptr;
    IconButton* m_searchButton = nullptr;
    IconButton* m_shareButton = nullptr;
    IconButton* m_clearButton = nullptr;
};
