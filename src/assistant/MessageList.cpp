/*
 * Shows the chat's messages as a vertical list of bubbles, oldest at the top, resting at the
 * bottom. setMessages gets the history newest first and reuses the bubbles that still match from
 * the oldest end. The scroll bar's signals keep the view on the newest message while it is at the
 * bottom, and every real scroll goes through scrollListener. scrollListener decides which jump
 * buttons apply and restarts the idle timer; when that fires, the buttons hide or fade.
 * addJumpButtons must be called once the list has a parent widget: the buttons live on that parent
 * and are placed again on each of its resizes.
 */
#include "assistant/MessageList.h"

#include "assistant/ChatWidgets.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Farther than this from an end, a button jumps there.
constexpr int JumpDistance = 1000;
constexpr int JumpButtonSize = 40;

// The buttons are made hidden, filled and 40 by 40, as children of the host, so they float over
// the list instead of scrolling with it.
IconButton* jumpButton(const QString& icon, const QString& name, const QString& objectName, QWidget* host) {
    auto* button = new IconButton(icon, name, objectName, host, Tokens::textOnPrimary);
    button->setFilled(true);
    button->setFixedSize(JumpButtonSize, JumpButtonSize);
    button->hide();
    return button;
}

} // namespace

MessageList::MessageList(int scrollIdleMs, QWidget* parent)
    : QScrollArea(parent)
    , m_rows(new QVBoxLayout)
    , m_scrollAnimation(new QPropertyAnimation(verticalScrollBar(), "value", this))
    , m_scrollTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("messageList"));
    // Tab goes through the messages themselves; the list is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    Theme::setSurface(content, Theme::Surface::White);
    content->setLayout(m_rows);
    m_rows->setContentsMargins(8, 8, 8, 8);
    m_rows->setSpacing(4);
    m_rows->addStretch(1); // messages sit at the bottom, newest last
    setWidget(content);
    keepReadableWidth(this, m_rows, Tokens::readableWidth, 8);

    m_scrollAnimation->setDuration(500);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    m_scrollTimer->setSingleShot(true);
    // scrollIdleMs is how long after the last scroll the buttons stay up.
    m_scrollTimer->setInterval(scrollIdleMs);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] {
        // After a quiet scrollIdleMs the newest-end button hides and the oldest-end one fades out.
        m_isScrolling = false;
        redrawJumpButtons();
    });
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // When the content grows while the view is stuck, the view follows to the new maximum.
        if (m_stickToNewest)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Only a view at the very bottom is stuck; scrolling up any distance frees it.
        m_stickToNewest = value >= bar->maximum();
        // Offsets count from the newest end: growth below that keeps the list in place is no scroll.
        if (bar->maximum() - value != m_lastOffset)
            scrollListener();
    });
}

void MessageList::addJumpButtons() {
    // Until this runs, m_jumpToNewest is null and redrawJumpButtons does nothing.
    QWidget* host = parentWidget();
    m_jumpToNewest = jumpButton(QStringLiteral("arrow_downward"), QStringLiteral("Jump to newest message"),
                                QStringLiteral("jumpToNewestButton"), host);
    m_jumpToOldest = jumpButton(QStringLiteral("arrow_upward"), QStringLiteral("Jump to oldest message"),
                                QStringLiteral("jumpToOldestButton"), host);
    m_oldestOpacity = new QGraphicsOpacityEffect(m_jumpToOldest);
    m_jumpToOldest->setGraphicsEffect(m_oldestOpacity);
    m_oldestFade = new QPropertyAnimation(m_oldestOpacity, "opacity", this);
    m_oldestFade->setDuration(Tokens::shortMotion);
    connect(m_jumpToNewest, &QAbstractButton::clicked, this,
            [this] { animateScrollTo(verticalScrollBar()->maximum()); });
    connect(m_jumpToOldest, &QAbstractButton::clicked, this, [this] { animateScrollTo(0); });
    host->installEventFilter(this);
}

void MessageList::setMessages(const QList<ChatMessage>& history) {
    const qsizetype count = history.size();
    // Bubbles are oldest first; keep the ones that still match, rebuild the rest.
    qsizetype same = 0;
    // Example: bubbles A, B, C (oldest first) and history [D, C, B, A] give same = 3, so only D is
    // added.
    while (same < m_bubbles.size() && same < count && m_bubbles[same]->message() == history[count - 1 - same])
        ++same;
    // The newest bubble may differ only by its typed text.
    if (same == m_bubbles.size() - 1 && count == m_bubbles.size()) {
        ChatMessage shown = m_bubbles.last()->message();
        shown.text = history[0].text;
        if (shown == history[0]) {
            m_bubbles.last()->setText(history[0].textOrEmpty());
            return;
        }
    }
    // Everything from the first mismatch on is deleted and rebuilt, because later bubbles sit in
    // the layout after it.
    while (m_bubbles.size() > same)
        delete m_bubbles.takeLast();
    for (qsizetype i = same; i < count; ++i) {
        auto* bubble = new MessageBubble(history[count - 1 - i], widget());
        connect(bubble, &MessageBubble::copyRequested, this, &MessageList::copyRequested);
        connect(bubble, &MessageBubble::sourceRequested, this, &MessageList::sourceRequested);
        m_rows->addWidget(bubble);
        m_bubbles.append(bubble);
    }
    // Any new bubble puts the list back on the newest end, so the coming range change scrolls to
    // it.
    if (same < count)
        m_stickToNewest = true;
}

void MessageList::setNewestText(const QString& text) {
    if (!m_bubbles.isEmpty())
        m_bubbles.last()->setText(text);
}

bool MessageList::eventFilter(QObject* watched, QEvent* event) {
    // Only the host's resizes matter here; every event is still passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeJumpButtons();
    return QScrollArea::eventFilter(watched, event);
}

void MessageList::scrollListener() {
    const QScrollBar* bar = verticalScrollBar();
    // Offsets count from the newest end of the list.
    const int offset = bar->maximum() - bar->value();
    // Example: maximum 5000 and value 3000 give offset 2000, so both buttons apply (2000 > 1000
    // and 3000 > 1000). At value 4500 only jump-to-oldest applies.
    m_lastOffset = offset;
    const int largest = bar->maximum();
    m_showJumpToNewest = offset > JumpDistance;
    // largest - offset equals the scroll value, the distance from the top.
    m_showJumpToOldest = (largest - offset) > JumpDistance;
    m_isScrolling = true;
    m_scrollTimer->start(); // restarts a running one
    redrawJumpButtons();
}

void MessageList::animateScrollTo(int value) {
    // Stopping first lets a second click start from wherever the view is now.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(verticalScrollBar()->value());
    m_scrollAnimation->setEndValue(value);
    m_scrollAnimation->start();
}

void MessageList::redrawJumpButtons() {
    if (!m_jumpToNewest)
        return;
    // The newest-end button shows only while scrolling.
    m_jumpToNewest->setVisible(m_showJumpToNewest && m_isScrolling);
    if (m_showJumpToOldest) {
        m_jumpToOldest->show();
        const qreal target = m_isScrolling ? 1.0 : 0.0;
        // A new fade starts only when the target or the running state changes and the opacity is
        // not already at the target. The +1 on both sides is there because qFuzzyCompare fails
        // near zero.
        if (m_oldestFade->endValue().toReal() != target || m_oldestFade->state() != QAbstractAnimation::Running) {
            if (!qFuzzyCompare(m_oldestOpacity->opacity() + 1, target + 1)) {
                m_oldestFade->stop();
                m_oldestFade->setStartValue(m_oldestOpacity->opacity());
                m_oldestFade->setEndValue(target);
                m_oldestFade->start();
            }
        }
        // Faded out, the button stays shown but lets clicks through to the list.
        m_jumpToOldest->setAttribute(Qt::WA_TransparentForMouseEvents, !m_isScrolling);
    } else {
        m_jumpToOldest->hide();
    }
    placeJumpButtons();
}

void MessageList::placeJumpButtons() {
    // 16 from the host's right edge, the newest-end button 80 and the oldest-end one 136 above its foot.
    const QWidget* host = parentWidget();
    const int right = host->width() - Tokens::spacing;
    const int bottom = host->height();
    m_jumpToNewest->move(right - JumpButtonSize, bottom - 80 - JumpButtonSize);
    m_jumpToOldest->move(right - JumpButtonSize, bottom - 136 - JumpButtonSize);
    // raise keeps both buttons on top of their siblings in the host.
    m_jumpToNewest->raise();
    m_jumpToOldest->raise();
}
