/*
 * Builds a screen whose scaffold, titled with the given title, holds a PdfViewer that starts
 * loading the given local path as soon as it is constructed.
 */
#include "documents/PDFViewerScreen.h"

#include "documents/PdfViewer.h"
#include "platform/ui/Scaffold.h"

PDFViewerScreen::PDFViewerScreen(const QString& path, const QString& title, QWidget* parent)
    : Screen(parent)
    , m_path(path)
    , m_title(title) {
    setObjectName(QStringLiteral("pdfViewerScreen"));
    m_viewer = new PdfViewer(this);
    auto* scaffold = new Scaffold(this, title);
    scaffold->setBody(m_viewer);
    m_viewer->openFile(path);
}

PDFViewerScreen::~PDFViewerScreen() = default;
