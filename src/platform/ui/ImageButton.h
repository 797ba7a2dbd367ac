#pragma once

#include <QAbstractButton>
#include <QImage>

#include "platform/ui/Tokens.h"

// A picture that is one button (an advertisement, a link to a page): drawn to
// fill the button, cropped to its shape, with rounded corners; a shade on hover
// and press, the focus ring on keyboard focus; Enter and Space press it. It
// holds no child widgets, so a screen reader meets one button whose accessible
// name should say what it shows and opens.
class ImageButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageButton)
public:
    ImageButton(const QString& accessibleName, const QString& objectName, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    void setCornerRadius(int radius);

    // The picture's own size.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QImage m_image;
    // The picture scaled for the current size and pixel ratio.
    QImage m_scaled;
    int m_radius = Tokens::imageRadius;
    bool m_keyboardFocus = false;
};
