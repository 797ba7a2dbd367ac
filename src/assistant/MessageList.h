#pragma once

#include "assistant/ChatRecord.h"

#include <QScrollArea>

class IconButton;
class MessageBubble;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;
class QVBoxLayout;

// The conversation: one bubble per message, oldest at the top, newest at the foot, kept
// at the newest end while nothing scrolled away from it. While the student scrolls, two
// buttons jump to either end; they float over the list's parent, above the input bar.
class MessageList final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageList)
public:
    // `scrollIdleMs`: the jump buttons hide this long after the last scroll.
    MessageList(int scrollIdleMs, QWidget* parent);

    // Makes the jump buttons, once whatever sits under the list in the parent is made, so
    // Tab reaches them after it.
    void addJumpButtons();

    // Shows `history` (newest first, as the chat holds it), keeping the bubbles that still match.
    void setMessages(const QList<ChatMessage>& history);
    // Only the newest message's text changed (typing).
    void setNewestText(const QString& text);

    bool isScrolling() const { return m_isScrolling; }
    bool showJumpToNewest() const { return m_showJumpToNewest; }
    bool showJumpToOldest() const { return m_showJumpToOldest; }

Q_SIGNALS:
    void copyRequested(const QString& text);
    void sourceRequested(const StudySource& source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollListener();
    void animateScrollTo(int value);
    void redrawJumpButtons();
    void placeJumpButtons();

    QVBoxLayout* m_rows;
    QList<MessageBubble*> m_bubbles; // oldest first, like the list on screen
    QPropertyAnimation* m_scrollAnimation;
    IconButton* m_jumpToNewest = nullptr;
    IconButton* m_jumpToOldest = nullptr;
    QGraphicsOpacityEffect* m_oldestOpacity = nullptr;
    QPropertyAnimation* m_oldestFade = nullptr;
    QTimer* m_scrollTimer;
    bool m_isScrolling = false;
    bool m_showJumpToNewest = false;
    bool m_showJumpToOldest = false;
    bool m_stickToNewest = true;
    int m_lastOffset = 0;
};
