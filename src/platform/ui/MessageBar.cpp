/*
 * Shows a passing message at the bottom of a window's host widget, one per host. show finds the
 * host through Navigator and retires any bar still showing there. The constructor starts a
 * slide-in from 0 to 1 and a single-shot timer that calls dismiss, which slides back to 0 from
 * wherever the bar is; a leaving bar deletes itself once that animation ends. reposition turns
 * progress into a y between the kept-clear bottom edge and the resting place, and runs on each
 * animation step and on the host's resize or layout request.
 */
#include "platform/ui/MessageBar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "platform/ui/Accessibility.h"
#include "platform/ui/BottomNavigationBar.h"
#include "platform/ui/IconLabel.h"
#include "platform/ui/Navigator.h"

namespace {
constexpr int margin = 16;
constexpr int maxWidth = 600;
} // namespace

MessageBar* MessageBar::show(QWidget* anyWidgetInWindow, const QString& text, const MessageBarOptions& options) {
    QWidget* host = Navigator::hostFor(anyWidgetInWindow);
    if (!host)
        return nullptr;
    // One message at a time: the newest replaces the one showing.
    if (MessageBar* previous = current(host)) {
        // Marked leaving before deletion, so current skips it while deleteLater is pending.
        previous->m_leaving = true;
        previous->hide();
        previous->deleteLater();
    }
    auto* bar = new MessageBar(host, text, options);
    return bar;
}

MessageBar* MessageBar::current(QWidget* anyWidgetInWindow) {
    QWidget* host = Navigator::hostFor(anyWidgetInWindow);
    if (!host)
        return nullptr;
    // Returns the first direct child that is not leaving.
    const auto bars = host->findChildren<MessageBar*>(Qt::FindDirectChildrenOnly);
    for (MessageBar* bar : bars) {
        if (!bar->m_leaving)
            return bar;
    }
    return nullptr;
}

MessageBar::MessageBar(QWidget* host, const QString& text, const MessageBarOptions& options)
    : QWidget(host)
    , m_host(host)
    , m_label(new QLabel(text, this))
    , m_background(options.light                  ? Tokens::surface
                   : options.background.isValid() ? options.background
                                                  : Tokens::messageBar)
    , m_timer(new QTimer(this))
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("messageBar"));
    Accessibility::setRole(this, QAccessible::AlertMessage);
    setAccessibleName(text);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    if (!options.icon.isEmpty()) {
        m_icon = new IconLabel(options.icon, 22, Tokens::textOnPrimary, this);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    m_label->setObjectName(QStringLiteral("messageBarText"));
    m_label->setProperty("light", options.light);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);

    m_timer->setSingleShot(true);
    // A negative duration becomes 0, which dismisses on the next turn of the event loop.
    m_timer->setInterval(qMax(0, options.durationMs));
    connect(m_timer, &QTimer::timeout, this, &MessageBar::dismiss);

    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        reposition();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Only the slide-out ends in deletion; when the slide-in finishes, the bar stays.
        if (m_leaving)
            deleteLater();
    });

    // Lets eventFilter follow the host's size and layout.
    host->installEventFilter(this);
    reposition();
    QWidget::show();
    raise();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(Tokens::mediumMotion);
    m_animation->start();
    m_timer->start();
    // Readers say it at once, wherever the focus is.
    Accessibility::announce(this);
}

QString MessageBar::text() const {
    return m_label->text();
}

void MessageBar::dismiss() {
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer->stop();
    m_animation->stop();
    // Starts from the current progress, so dismissing mid-slide-in does not jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(Tokens::shortMotion);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->start();
}

void MessageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 4; ++i) {
        // Four shadow layers with alpha 11, 8, 5 and 2, each one px wider, with larger corners,
        // and shifted down.
        painter.setBrush(QColor(0, 0, 0, 14 - 3 * i));
        painter.drawRoundedRect(QRectF(rect()).adjusted(4 - i, 4 - i + 2, -4 + i, -4 + i + 1), 8 + i, 8 + i);
    }
    painter.setBrush(m_background);
    // The body sits inside the 4 px shadow rim.
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        reposition();
    return QWidget::eventFilter(watched, event);
}

void MessageBar::reposition() {
    // The box has a 4 px transparent rim for its shadow.
    const int barWidth = qMin(m_host->width() - 2 * margin, maxWidth) + 8;
    // The constructor's 16/14 margins plus the 4 px rim; height is measured with these.
    layout()->setContentsMargins(20, 18, 20, 18);
    // Height for this width, so wrapped text is counted.
    const int barHeight = layout()->hasHeightForWidth() ? layout()->heightForWidth(barWidth) : sizeHint().height();
    const int left = (m_host->width() - barWidth) / 2;
    int bottom = m_host->height();
    // Keep clear of a bottom navigation bar and of every button the box would cover, so nothing
    // under it is out of reach while it shows; it never climbs above the middle of the window.
    const auto bars = m_host->findChildren<BottomNavigationBar*>();
    for (BottomNavigationBar* navigationBar : bars) {
        if (navigationBar->isVisible())
            bottom = qMin(bottom, navigationBar->mapTo(m_host, QPoint(0, 0)).y());
    }
    const auto buttons = m_host->findChildren<QAbstractButton*>();
    // Repeats because raising the bottom can bring the box over another button; only buttons whose
    // top is below the middle count, which stops the climb there.
    for (bool moved = true; moved;) {
        moved = false;
        // Includes the margin below the box.
        const QRect resting(left, bottom - margin - barHeight + 4, barWidth, barHeight + margin);
        for (QAbstractButton* button : buttons) {
            // Hidden buttons and buttons inside the bar itself are skipped.
            if (!button->isVisible() || isAncestorOf(button))
                continue;
            const QRect area(button->mapTo(m_host, QPoint(0, 0)), button->size());
            if (area.intersects(resting) && area.top() < bottom && area.top() > m_host->height() / 2) {
                bottom = area.top();
                moved = true;
            }
        }
    }
    const int restingY = bottom - margin - barHeight + 4;
    const int hiddenY = bottom;
    // Example: bottom 800 and height 60 give a resting y of 728; at progress 0.5 the y is 764.
    setGeometry(left, hiddenY + int((restingY - hiddenY) * m_progress), barWidth, barHeight);
    // A leaving bar hides once it has nearly slid out; a bar that is not leaving stays visible
    // even at progress 0.
    setVisible(m_progress > 0.001 || !m_leaving);
}
