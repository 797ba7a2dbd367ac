#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QPixmap;
class QRectF;
class QTimer;

// A rounded (12 px), softly shadowed surface; the whole card is the click target.
// Hover and pressed states, a keyboard focus ring, Enter/Space activate. Readers see a button
// (a grouping when not interactive); name it with setAccessibleName.
// Give it a layout for its content, e.g. `auto* row = new QHBoxLayout(card);`
// (the card sets no margins on it by itself; Card::padding is the usual inset).
//
// Long press: holding the left button for longPressInterval (500 ms), a right
// click, or the context-menu key emits longPressed (and no clicked).
class Card : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 16;

    explicit Card(QWidget* parent = nullptr);

    // Fill colour (white by default). Text colours stay the caller's choice (Label::setOnColor).
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // A diagonal gradient fill (top-left `from` to bottom-right `to`); invalid colours = plain fill.
    void setGradient(const QColor& from, const QColor& to);
    // A coloured stripe along the right edge, `width` px; invalid colour = none.
    void setStripe(const QColor& color, int width = 6);
    // Non-interactive cards take no focus, show no hover and emit nothing.
    void setInteractive(bool interactive);
    // Drops the shadow (e.g. for cards inside a sheet).
    void setElevated(bool elevated);

    void setLongPressInterval(int ms);
    int longPressInterval() const;

public Q_SLOTS:
    // What a click does (a screen reader's press action calls it too).
    void activate();

Q_SIGNALS:
    void clicked();
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The shadow, body and stripe, which depend only on size and colours: drawn once per look.
    QPixmap surface() const;
    void paintSurface(QPainter& painter, const QRectF& body) const;
    QColor m_color;
    QColor m_gradientFrom;
    QColor m_gradientTo;
    QColor m_stripe;
    int m_stripeWidth = 6;
    bool m_interactive = true;
    bool m_elevated = true;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_longPressFired = false;
    bool m_keyboardFocus = false;
    QTimer* m_longPress;
};
