#pragma once

#include <QList>
#include <QWidget>

class QVariantAnimation;

// Shows one of its pages at a time and slides between them, by call or by a
// horizontal drag (a swipe) with the mouse or touchpad.
class IntroPager final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntroPager)
public:
    explicit IntroPager(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_current; }
    bool isMoving() const;

    // Slides to `index` over `durationMs`, fast at first and slow at the end.
    void moveTo(int index, int durationMs);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setPosition(qreal position);
    void layoutPages();

    QList<QWidget*> m_pages;
    QVariantAnimation* m_animation;
    qreal m_position = 0; // in pages: 1.5 = halfway between the second and the third
    int m_current = 0;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
    qreal m_wheelAccumulated = 0;
};

// The row of page dots; the current page's dot is drawn wider.
class PageDots final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageDots)
public:
    explicit PageDots(int count, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current = 0;
};
