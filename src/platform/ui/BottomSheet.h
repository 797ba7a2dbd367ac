#pragma once

#include <QPointer>

#include "platform/ui/Overlay.h"

// A panel that slides up from the bottom of the Navigator, 16 px top corners,
// with a drag handle. Closes on drag down, back/Escape and (unless
// setDismissibleByOutsideClick(false)) a click on the scrim. Emits closed().
//
//   auto* sheet = new BottomSheet(this, formWidget);
//   sheet->setDismissibleByOutsideClick(false);
//   connect(sheet, &Overlay::closed, this, [this] { ... });
//   sheet->open();
class BottomSheet final : public Overlay {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)
public:
    // `content` is reparented into the sheet; its sizeHint/heightForWidth sets the height
    // (at most 90 % of the Navigator's height; put long content in a ScrollPage).
    BottomSheet(QWidget* anyWidgetInWindow, QWidget* content);

    QWidget* content() const { return m_content; }
    // Widest the sheet grows on wide windows (default 640, centred).
    void setMaximumSheetWidth(int width);

protected:
    void layoutPanel() override;
    QRect panelRect() const override;
    void setProgress(qreal progress) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel;
    QPointer<QWidget> m_content;
    int m_maxWidth = 640;
    int m_dragOffset = 0;
    int m_dragStartY = -1;
};
