#include "documents/PDFViewerScreen.h"

#include "documents/PdfViewer.h"
#include "platform/ui/TitleBar.h"

#include <QVBoxLayout>

PDFViewerScreen::PDFViewerScreen(const QString& path, const QString& title, QWidget* parent)
    : Screen(parent)
    , m_path(path)
    , m_title(title) {
    setObjectName(QStringLiteral("pdfViewerScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar(title, this));
    m_viewer = new PdfViewer(this);
    layout->addWidget(m_viewer, 1);
    m_viewer->openFile(path);
}

PDFViewerScreen::~PDFViewerScreen() = default;
