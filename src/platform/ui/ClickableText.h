#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// Hand-drawn text that acts like a button: a pointing hand, keyboard focus shown
// as a frame, and its action on a click, Enter or Space; readers see a link. Subclasses pick
// the font and the size; colours and text flags are set here.
class ClickableText : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickableText)
public:
    ClickableText(const QString& text, const QColor& textColor, const QColor& focusColor, std::function<void()> onClick,
                  QWidget* parent);

    QString text() const { return m_text; }
    // Qt::AlignmentFlag | Qt::TextFlag, as for QPainter::drawText; centred by default.
    void setTextFlags(int flags) { m_flags = flags; }

public Q_SLOTS:
    // Runs the action (a screen reader's press action calls it too).
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_text;
    QColor m_textColor;
    QColor m_focusColor;
    std::function<void()> m_onClick;
    int m_flags = Qt::AlignCenter;
};
