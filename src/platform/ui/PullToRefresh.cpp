/*
 * Puts a scroll area in a margin-free layout and filters mouse and wheel events application-wide,
 * turning a downward drag or overscroll at the top into a refresh. m_pull is how far the list is
 * pulled, and setPull maps it to the position of a floating disc that carries a spinner. refresh()
 * sets m_refreshing, holds the disc at the threshold and emits refreshRequested. finish() clears
 * the flag and hides the disc. While refreshing, new pulls are ignored.
 */
#include "platform/ui/PullToRefresh.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/ui/Spinner.h"

namespace {
constexpr int indicatorSize = 40;
constexpr int restingTop = 16;

// The white disc that carries the spinner while pulling and refreshing.
class PullIndicator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullIndicator)
public:
    explicit PullIndicator(QWidget* parent)
        : QWidget(parent) {
        // Eight pixels larger than the disc, to leave room for the shadow rings drawn around it.
        setFixedSize(indicatorSize + 8, indicatorSize + 8);
        // Mouse events pass through the disc, so a drag that starts over it still reaches the
        // list.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF disc(4, 3, indicatorSize, indicatorSize);
        // Three rings with alpha 13, 8 and 3. Each grows by one pixel at the sides and reaches
        // further down than up, which gives a soft shadow below the disc.
        for (int i = 1; i <= 3; ++i) {
            painter.setBrush(QColor(0, 0, 0, 18 - 5 * i));
            painter.drawEllipse(disc.adjusted(-i, -i + 1, i, i + 1));
        }
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
    }
};
} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, QWidget* parent)
    : QWidget(parent)
    , m_area(area)
    , m_indicator(new PullIndicator(this))
    , m_spinner(new Spinner(m_indicator, 24)) {
    setObjectName(QStringLiteral("pullToRefresh"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reparenting makes this widget own the area, so the area is deleted with it.
    area->setParent(this);
    layout->addWidget(area);
    // Centres the 24 px spinner on the disc: 4 + 8 and 3 + 8, giving 12, 11.
    m_spinner->move(4 + (indicatorSize - 24) / 2, 3 + (indicatorSize - 24) / 2);
    m_indicator->hide();
    // Installed on the application, so presses on any widget inside the viewport, such as cards,
    // are seen as well.
    qApp->installEventFilter(this);
}

void PullToRefresh::refresh() {
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Shows the disc at its resting position for the whole refresh.
    setPull(threshold);
    Q_EMIT refreshRequested();
}

void PullToRefresh::finish() {
    m_refreshing = false;
    setPull(0);
}

bool PullToRefresh::atTop() const {
    // m_area is a QPointer, so this is false once the area has been deleted.
    return m_area && m_area->verticalScrollBar()->value() == m_area->verticalScrollBar()->minimum();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (!m_area)
        return QWidget::eventFilter(watched, event);
    QWidget* viewport = m_area->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // Watched application-wide: a drag that starts on a card inside the list pulls too.
        if (!watched->isWidgetType())
            break;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != viewport && !viewport->isAncestorOf(widget))
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Global coordinates keep a press and later moves comparable even when different child
        // widgets receive them.
        const int y = int(mouse->globalPosition().y());
        if (event->type() == QEvent::MouseButtonPress) {
            // A drag only begins at the top. m_dragStartY of -1 means no drag is under way.
            if (mouse->button() == Qt::LeftButton && atTop() && !m_refreshing)
                m_dragStartY = y;
        } else if (event->type() == QEvent::MouseMove) {
            if (m_dragStartY >= 0 && !m_refreshing)
                setPull(qBound(0, (y - m_dragStartY) / 2, threshold + 24));
        } else if (m_dragStartY >= 0 && mouse->button() == Qt::LeftButton) {
            m_dragStartY = -1;
            // On release, a pull of at least the threshold refreshes; a shorter pull springs back
            // to hidden.
            if (m_pull >= threshold && !m_refreshing)
                refresh();
            else if (!m_refreshing)
                setPull(0);
        }
        break;
    }
    case QEvent::Wheel: {
        if (watched != viewport)
            break;
        // Touchpads (and wheels) pushing on past the top pull the list down.
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The accumulated overscroll restarts with a new gesture, when the list is not at the top,
        // or on an upward turn.
        if (wheel->phase() == Qt::ScrollBegin || !atTop() || wheel->angleDelta().y() < 0)
            m_wheelOverscroll = 0;
        if (m_refreshing || !atTop())
            break;
        // Touchpad pixel deltas are used as given; otherwise the angle delta is divided by 4. One
        // 120-unit wheel notch counts 30, so 5 notches (150) pass the 144 needed.
        const int delta = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 4;
        if (delta > 0) {
            m_wheelOverscroll += delta;
            if (m_wheelOverscroll >= 2 * threshold) {
                m_wheelOverscroll = 0;
                refresh();
            }
        }
        if (wheel->phase() == Qt::ScrollEnd)
            m_wheelOverscroll = 0;
        break;
    }
    default:
        break;
    }
    // No event is consumed, so the list still gets its presses, moves and wheel turns.
    return QWidget::eventFilter(watched, event);
}

void PullToRefresh::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Recentres the disc for the new width.
    setPull(m_pull);
}

void PullToRefresh::setPull(int pull) {
    m_pull = pull;
    if (pull <= 0) {
        m_indicator->hide();
        return;
    }
    // The top moves linearly from -height (hidden above) at pull 0 to restingTop at the threshold.
    // With the 48 px disc, a pull of 36 gives -48 + 36*64/72 = -16.
    const int top = -m_indicator->height() + qMin(pull, threshold) * (restingTop + m_indicator->height()) / threshold;
    m_indicator->move((width() - m_indicator->width()) / 2, top);
    m_indicator->show();
    // Raised so the disc stays above the scroll area.
    m_indicator->raise();
}

#include "PullToRefresh.moc"
