#pragma once

#include "SolvedCatalogue.h"
#include "platform/ui/Screen.h"

class DownloadService;
class IconButton;
class ScrollPage;
class TitleBar;

// The solved assignments of one semester: one card per PDF with a download
// button, or a view button once the PDF's file is in the documents directory.
// The disk is looked at again on every redraw.
class PDFList final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PDFList)
public:
    PDFList(const QList<SolvedPdf>& pdfs, const QString& courseName, int semesterNumber, const QString& yearLabel,
            QWidget* parent = nullptr);

    QString title() const;
    // The button at the end of row `row` (download or view).
    IconButton* rowButton(int row) const;

private:
    bool isPDFDownloaded(const QString& name) const;
    void downloadPDF(const QString& url, const QString& name);
    void viewPDF(const QString& name);
    void redraw();

    QList<SolvedPdf> m_pdfs;
    DownloadService* m_downloads;
    TitleBar* m_titleBar = nullptr;
    ScrollPage* m_page = nullptr;
    QList<IconButton*> m_buttons;
};
