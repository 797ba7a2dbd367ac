#pragma once

#include "platform/ui/Overlay.h"

#include <QImage>

class IconButton;
class ImageButton;
class QWidget;

// A house-ad interstitial over the whole window: a panel marked "Advertisement"
// with the ad's picture as one button and a close button. It is modal for the
// keyboard and for screen readers: a dialog whose focus starts on the close
// button, Tab and Shift+Tab stay inside, and Escape (the back action) closes
// only it.
class InterstitialView final : public Overlay {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InterstitialView)
public:
    // `text` is what a screen reader says for the picture.
    InterstitialView(QWidget* anyWidgetInWindow, const QString& text, const QImage& image);

    ImageButton* imageButton() const { return m_image; }
    IconButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void imageClicked();

protected:
    void layoutPanel() override;
    QRect panelRect() const override;
    void setProgress(qreal progress) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* m_panel;
    QWidget* m_header;
    IconButton* m_close;
    ImageButton* m_image;
};
