/*
 * Lists one semester's solved PDFs, one card each. redraw rebuilds every row from m_pdfs and
 * checks the disk through solvedPdfLocalPath. A file already present gets a view button that
 * pushes PDFViewerScreen; any other file gets a download button that starts DownloadService. Every
 * finished download redraws, so the rows follow the files on disk. m_buttons is refilled in row
 * order for rowButton.
 */
#include "PDFList.h"

#include "documents/DownloadService.h"
#include "documents/PDFViewerScreen.h"
#include "platform/ui/Card.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QVBoxLayout>

PDFList::PDFList(const QList<SolvedPdf>& pdfs, const QString& courseName, int semesterNumber, const QString& yearLabel,
                 QWidget* parent)
    : Screen(parent)
    , m_pdfs(pdfs)
    , m_downloads(new DownloadService(this)) {
    setObjectName(QStringLiteral("pdfList"));
    // For course "Physics", semester 2 and year label "First", the title is "Physics - Sem 2 -
    // First".
    auto* scaffold = new Scaffold(this, courseName + QStringLiteral(" - Sem ") + QString::number(semesterNumber) +
                                            QStringLiteral(" - ") + yearLabel);
    m_titleBar = scaffold->titleBar();
    m_page = new ScrollPage(this);
    m_page->setObjectName(QStringLiteral("pdfRows"));
    scaffold->setBody(m_page);
    redraw();
}

QString PDFList::title() const {
    return m_titleBar->title();
}

IconButton* PDFList::rowButton(int row) const {
    // An out-of-range row gives nullptr instead of failing.
    return row >= 0 && row < m_buttons.size() ? m_buttons.at(row) : nullptr;
}

bool PDFList::isPDFDownloaded(const QString& name) const {
    return QFileInfo::exists(solvedPdfLocalPath(name));
}

void PDFList::downloadPDF(const QString& url, const QString& name) {
    // The result and message are ignored. redraw reads the disk again, so success shows as a view
    // button and failure leaves the download button.
    m_downloads->downloadFile(url, name, this, [this](bool, const QString&) { redraw(); });
}

void PDFList::viewPDF(const QString& name) {
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushNew<PDFViewerScreen>(solvedPdfLocalPath(name), name);
}

void PDFList::redraw() {
    QVBoxLayout* layout = m_page->contentLayout();
    // The rows and the button list are restarted together, so m_buttons[i] always belongs to row
    // i.
    clearLayout(layout);
    m_buttons.clear();
    for (qsizetype i = 0; i < m_pdfs.size(); ++i) {
        // A copy, which the click lambdas below capture for themselves.
        const SolvedPdf pdf = m_pdfs.at(i);
        auto* card = new Card(m_page->content());
        card->setObjectName(QStringLiteral("pdfRow%1").arg(i));
        card->setInteractive(false);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(Card::padding, 8, 8, 8);
        row->setSpacing(Card::padding);
        row->addWidget(new IconLabel(QStringLiteral("picture_as_pdf"), Tokens::iconSize, Tokens::error, card));
        auto* name = new Label(pdf.name, Label::Role::Body, card);
        name->setWordWrap(true);
        row->addWidget(name, 1);
        IconButton* button = nullptr;
        if (isPDFDownloaded(pdf.name)) {
            button = new IconButton(QStringLiteral("visibility"), QStringLiteral("View ") + pdf.name,
                                    QStringLiteral("viewButton%1").arg(i), card, Tokens::primary);
            connect(button, &QAbstractButton::clicked, this, [this, pdf] { viewPDF(pdf.name); });
        } else {
            button = new IconButton(QStringLiteral("download"), QStringLiteral("Download ") + pdf.name,
                                    QStringLiteral("downloadButton%1").arg(i), card, Tokens::primary);
            connect(button, &QAbstractButton::clicked, this, [this, pdf] { downloadPDF(pdf.url, pdf.name); });
        }
        row->addWidget(button);
        m_buttons.append(button);
        layout->addWidget(card);
    }
    // The trailing stretch keeps a short list at the top of the page.
    layout->addStretch();
}
