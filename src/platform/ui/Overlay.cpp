/*
 * Implements the base overlay. The constructor parents it to the host that Navigator::hostFor
 * returns and wires a QVariantAnimation into setProgress, which the scrim and the painted shadow
 * follow. open() registers with the Navigator, sizes to the host, lays out the panel, remembers
 * the focused control and animates toward 1. close() unregisters, hands focus back and animates
 * toward 0, after which the finished handler hides and deletes the overlay. An event filter on the
 * host keeps the geometry matched, and Tab handling keeps focus among the overlay's own controls.
 */
#include "platform/ui/Overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Scrim.h"
#include "platform/ui/Tokens.h"

// m_host is read back from parentWidget(), so it is whatever hostFor returned; it can be null,
// which the constructor and open() both check.
Overlay::Overlay(QWidget* anyWidgetInWindow)
    : QWidget(Navigator::hostFor(anyWidgetInWindow))
    , m_host(parentWidget())
    , m_scrim(new Scrim(this, Tokens::scrimOpacity, Scrim::Input::PassThrough))
    , m_animation(new QVariantAnimation(this)) {
    // StrongFocus lets the overlay itself hold focus when none of its controls can.
    Accessibility::setRole(this, QAccessible::Dialog);
    hide();
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });
    // Only a closing run ends in deletion; when the opening animation finishes, the overlay stays
    // shown.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_closing) {
            hide();
            deleteLater();
        }
    });
    if (m_host)
        m_host->installEventFilter(this);
}

// close() has usually unregistered already, so removeOverlay can run twice for one overlay.
Overlay::~Overlay() {
    if (auto* navigator = qobject_cast<Navigator*>(m_host))
        navigator->removeOverlay(this);
}

void Overlay::open() {
    // A closing overlay is never reopened, and without a host there is nothing to cover.
    if (m_closing || !m_host)
        return;
    if (auto* navigator = qobject_cast<Navigator*>(m_host))
        navigator->addOverlay(this);
    // The geometry and a polished style are needed before layoutPanel, which places the panel
    // inside rect().
    setGeometry(m_host->rect());
    // Fonts and paddings come from the stylesheet: polish first so the panel's height is right.
    ensurePolished();
    layoutPanel();
    setProgress(0);
    // Read before show() and before the focus moves below, so this is the control that was focused
    // before the overlay appeared.
    m_opener = QApplication::focusWidget();
    show();
    raise();
    // With no focusable control the overlay takes focus itself, so keys still reach it rather than
    // the screen behind.
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty())
        setFocus(Qt::PopupFocusReason);
    else
        firstFocus(stops)->setFocus(Qt::PopupFocusReason);
    animateTo(1);
}

QWidget* Overlay::firstFocus(const QList<QWidget*>& stops) const {
    return stops.first();
}

void Overlay::close() {
    if (m_closing)
        return;
    m_closing = true;
    if (auto* navigator = qobject_cast<Navigator*>(m_host))
        navigator->removeOverlay(this);
    // Nothing underneath may be clicked through a closing overlay's last frames, but
    // the screens get their input back at once.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget* focused = QApplication::focusWidget();
    // Focus goes back to the opener only if it still exists and can take focus, and only if focus
    // is now nowhere, on the overlay or inside it; a control focused elsewhere in the meantime
    // keeps the focus.
    if (m_opener && m_opener->isVisible() && m_opener->isEnabled() &&
        (!focused || focused == this || isAncestorOf(focused)))
        m_opener->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    // An overlay that was never shown has no frames to animate and is deleted at once; otherwise
    // the finished handler deletes it.
    if (!isVisible()) {
        deleteLater();
        return;
    }
    animateTo(0);
}

void Overlay::setDismissible(bool dismissible) {
    m_dismissible = dismissible;
}

void Overlay::setDismissibleByOutsideClick(bool dismissible) {
    m_outsideClick = dismissible ? 1 : 0;
}

bool Overlay::isDismissibleByOutsideClick() const {
    // -1 means no explicit choice: after setDismissible(false) a scrim click does nothing, while
    // setDismissibleByOutsideClick(true) lets it close regardless.
    return m_outsideClick < 0 ? m_dismissible : m_outsideClick == 1;
}

bool Overlay::handleBack() {
    if (m_dismissible && !m_closing)
        dismiss();
    return true;
}

void Overlay::dismiss() {
    if (m_closing)
        return;
    Q_EMIT dismissed();
    close();
}

void Overlay::setProgress(qreal progress) {
    m_progress = progress;
    m_scrim->setLevel(progress);
    update();
}

bool Overlay::event(QEvent* event) {
    // The panel's content changed its size hint (text set, widgets shown): fit it again.
    if (event->type() == QEvent::LayoutRequest && isVisible() && !m_closing)
        layoutPanel();
    return QWidget::event(event);
}

namespace {

// The soft shadow under a panel of `size`: rings of growing size and falling strength, drawn
// once per size (ten antialiased panel-sized shapes cost a tall drawer milliseconds a frame).
// `origin` is where its top-left corner lies from the panel's.
QPixmap panelShadow(QSize size, qreal ratio, QPoint* origin) {
    // With 10 rings and a 3-pixel drop, the bitmap reaches 11 pixels past the panel on the left
    // and right, 8 above and 14 below. A 300x200 panel gets 322x222 bounds with their origin at
    // (-11,-8).
    constexpr int rings = 10;
    constexpr int drop = 3;
    const QRect bounds = QRect(QPoint(0, 0), size).adjusted(-rings - 1, -rings + drop - 1, rings + 1, rings + drop + 1);
    *origin = bounds.topLeft();
    // The key holds the size and the pixel ratio, so a panel that keeps its size reuses one
    // bitmap, while a resize or a screen change draws a new one.
    const QString key =
        QStringLiteral("tavrin-overlay-shadow:%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
    return Picture::cached(key, [&] {
        return Picture::drawn(bounds.size(), ratio, [&](QPainter& painter) {
            painter.setPen(Qt::NoPen);
            // The panel sits at (11,8) inside the bitmap, which cancels the negative origin of the
            // bounds.
            const QRectF panel(QPointF(-bounds.left(), -bounds.top()), QSizeF(size));
            for (int i = 1; i <= rings; ++i) {
                // Alpha falls from 24 for the innermost ring ((12-1)*2.2 = 24.2) to 4 for the
                // outermost (4.4), while each ring's corner radius grows by one.
                painter.setBrush(QColor(0, 0, 0, int((12 - i) * 2.2)));
                painter.drawRoundedRect(panel.adjusted(-i, -i + drop, i, i + drop), 16 + i, 16 + i);
            }
        });
    });
}

} // namespace

void Overlay::paintEvent(QPaintEvent*) {
    // A deep, soft shadow under the panel (the scrim child dims the rest), fading in with it.
    const QRect panel = panelRect();
    // Nothing is painted until layout yields a valid panel, or while progress is 0.
    if (!panel.isValid() || m_progress <= 0)
        return;
    QPainter painter(this);
    QPoint origin;
    const QPixmap shadow = panelShadow(panel.size(), devicePixelRatioF(), &origin);
    // The shadow fades in step with progress, capped at fully opaque.
    painter.setOpacity(qMin<qreal>(m_progress, 1));
    painter.drawPixmap(panel.topLeft() + origin, shadow);
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    // Remembered so that a press inside the panel, dragged out and released on the scrim, is not
    // taken for an outside click.
    m_pressOutside = !panelRect().contains(event->position().toPoint());
    event->accept();
}

void Overlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool outside = !panelRect().contains(event->position().toPoint());
    // All three must hold: the press and the release were both outside the panel, with the left
    // button, and outside clicks are allowed.
    if (m_pressOutside && outside && event->button() == Qt::LeftButton && isDismissibleByOutsideClick())
        dismiss();
    m_pressOutside = false;
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    // Follows host resizes. setProgress with the unchanged value lets subclasses place their panel
    // again for the new size.
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        layoutPanel();
        setProgress(m_progress);
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> Overlay::tabStops() const {
    QList<QWidget*> stops;
    QWidget* widget = const_cast<Overlay*>(this);
    // The focus chain is circular and normally comes back to the overlay; the guard stops the walk
    // after 10000 steps if it never does.
    for (int guard = 0; guard < 10000; ++guard) {
        widget = widget->nextInFocusChain();
        if (widget == this)
            break;
        // Only descendants that take Tab focus and are enabled and visible within the overlay
        // count as stops.
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(this))
            stops.append(widget);
    }
    return stops;
}

bool Overlay::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the overlay's own controls, never to the screen behind it.
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty())
        return true;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // With 3 stops and focus on the last (at = 2), next gives (2+1)%3 = 0 and previous from the
    // first gives (0+2)%3 = 2. Adding count-1 instead of subtracting 1 keeps the sum non-negative,
    // and focus outside the stops starts at the first or the last stop.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Overlay::animateTo(qreal target) {
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    // Opening runs for the medium duration and closing for the short one. Because the start is the
    // current progress, a close during the opening runs back from wherever the opening had
    // reached.
    m_animation->setDuration(target > m_progress ? Tokens::mediumMotion : Tokens::shortMotion);
    m_animation->start();
}
