#pragma once

#include "platform/ui/Screen.h"

#include <QString>

class PdfViewer;

// A PDF file from the local disk under a title, with no other controls.
class PDFViewerScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PDFViewerScreen)
public:
    PDFViewerScreen(const QString& path, const QString& title, QWidget* parent = nullptr);
    ~PDFViewerScreen() override;

    QString path() const { return m_path; }
    QString title() const { return m_title; }
    PdfViewer* viewer() const { return m_viewer; }

private:
    QString m_path;
    QString m_title;
    PdfViewer* m_viewer = nullptr;
};
