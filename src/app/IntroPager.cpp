/*
 * IntroPager lays its pages side by side, each the pager's full size, shifted by a fractional
 * position counted in pages. A QVariantAnimation drives that position for moveTo, a mouse drag
 * sets it directly, and horizontal wheel steps call moveTo. The current index, with
 * currentChanged, changes as soon as a move starts, while the position follows during the slide.
 * PageDots paints one rounded pill per page, wider for the current one, centred in its area.
 */
#include "app/IntroPager.h"

#include "platform/ui/Tokens.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace {
// A drag of this share of the width turns the page even when released before halfway.
constexpr qreal swipeThreshold = 0.18;
// Length of the slide that follows a released drag or a wheel step.
constexpr int dragMoveMs = 250;
} // namespace

IntroPager::IntroPager(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("introPager"));
    setAccessibleName(QStringLiteral("Introduction pages"));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame lays the pages out again at the new position.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toReal()); });
}

void IntroPager::addPage(QWidget* page) {
    // The pager takes ownership of the page through its parent.
    page->setParent(this);
    m_pages.append(page);
    layoutPages();
    page->show();
}

bool IntroPager::isMoving() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void IntroPager::moveTo(int index, int durationMs) {
    // Moves past either end stop at the first or last page.
    index = qBound(0, index, int(m_pages.size()) - 1);
    m_animation->stop();
    if (index != m_current) {
        m_current = index;
        // Emitted before the slide starts, so listeners see the new page at once.
        Q_EMIT currentChanged(index);
    }
    // One is added to both sides because qFuzzyCompare fails near zero: resting at page 0 compares
    // 1 with 1 and starts no animation.
    if (qFuzzyCompare(m_position + 1, qreal(index) + 1))
        return;
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(qreal(index));
    m_animation->start();
}

void IntroPager::setPosition(qreal position) {
    m_position = position;
    layoutPages();
}

void IntroPager::layoutPages() {
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // With width 400 and position 1.5, page 1 lands at x = -200, page 2 at 200 and page 0 at
        // -600, which the next check hides.
        const int x = int(std::lround((i - m_position) * w));
        m_pages[i]->setGeometry(x, 0, w, height());
        // Pages out of sight take no focus and no clicks.
        m_pages[i]->setVisible(x > -w && x < w);
    }
}

void IntroPager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPages();
}

void IntroPager::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pages.isEmpty())
        return QWidget::mousePressEvent(event);
    // A press during a slide freezes the pages where they are; the drag starts from that
    // fractional position.
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
}

void IntroPager::mouseMoveEvent(QMouseEvent* event) {
    // A zero width is skipped, since the move divides by it.
    if (!m_dragging || width() <= 0)
        return QWidget::mouseMoveEvent(event);
    const auto last = qreal(m_pages.size() - 1);
    // Dragging left raises the position: width 400, a 100-pixel drag left from page 0 gives 0.25,
    // bounded to the first and last page.
    setPosition(qBound(0.0, m_dragStartPosition - (event->position().x() - m_dragStartX) / width(), last));
}

void IntroPager::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    const qreal moved = m_position - m_dragStartPosition;
    // Starting at page 1: released at 1.2, rounding gives 1 but the move of 0.2 exceeds 0.18, so
    // it turns to page 2; released at 1.1, it slides back to 1; at 1.6, rounding already gives 2.
    int target = int(std::lround(m_position));
    if (target == qRound(m_dragStartPosition) && std::abs(moved) > swipeThreshold)
        target += moved > 0 ? 1 : -1;
    moveTo(target, dragMoveMs);
}

void IntroPager::wheelEvent(QWheelEvent* event) {
    // Two-finger horizontal swipes on a touchpad arrive as horizontal wheel steps.
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.x()) <= std::abs(delta.y()))
        return QWidget::wheelEvent(event);
    m_wheelAccumulated += delta.x();
    // 120 eighths of a degree is one standard wheel notch; small touchpad steps add up to it, and
    // a negative sum means swiping toward the next page.
    if (std::abs(m_wheelAccumulated) >= 120 && !isMoving()) {
        moveTo(m_current + (m_wheelAccumulated < 0 ? 1 : -1), dragMoveMs);
        m_wheelAccumulated = 0;
    }
    // Accepted so the horizontal scroll does not pass on to a parent.
    event->accept();
}

PageDots::PageDots(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(count) {
    setObjectName(QStringLiteral("pageDots"));
    // Set before any setCurrent call, so the first page is announced.
    setAccessibleName(QStringLiteral("Page 1 of %1").arg(count));
}

void PageDots::setCurrent(int index) {
    m_current = index;
    setAccessibleName(QStringLiteral("Page %1 of %2").arg(index + 1).arg(m_count));
    update();
}

QSize PageDots::sizeHint() const {
    // Dots 10 wide, gaps 8, plus 14 for the current dot's extra width (24 instead of 10): three
    // pages need 30 + 16 + 14 = 60.
    return {m_count * 10 + (m_count - 1) * 8 + 14, 24};
}

void PageDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal total = m_count * 10 + (m_count - 1) * 8 + 14;
    // The same total as sizeHint, so the row is centred; y centres the 10-pixel-high dots.
    qreal x = (width() - total) / 2;
    const qreal y = height() / 2.0 - 5;
    for (int i = 0; i < m_count; ++i) {
        const qreal w = i == m_current ? 24 : 10;
        p.setBrush(i == m_current ? Tokens::primary : Tokens::indigo100);
        p.drawRoundedRect(QRectF(x, y, w, 10), 5, 5);
        x += w + 8;
    }
}
