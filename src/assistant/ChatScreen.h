#pragma once

#include "assistant/ChatState.h"
#include "platform/ui/Screen.h"

#include <QPointer>

class DotsAnimation;
class EndDrawer;
class Dialog;
class IconButton;
class MessageBubble;
class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QPropertyAnimation;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

// The study assistant: a chat with the model, the history drawer of earlier
// chats, image attachment and the dialogs around them.
class ChatScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatScreen)
public:
    explicit ChatScreen(QWidget* parent = nullptr, const ChatTimings& timings = {}, const QString& storePath = {});
    ~ChatScreen() override;

    ChatState& state() { return *m_state; }
    bool isInitialLoading() const { return m_isInitialLoading; }
    bool isScrolling() const { return m_isScrolling; }
    bool showJumpToNewest() const { return m_showJumpToNewest; }
    bool showJumpToOldest() const { return m_showJumpToOldest; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void syncMessages();
    void refreshNewestText();
    void placeFloatingButtons();
    void scrollListener();
    void animateScrollTo(int value);
    void send();
    void openEndDrawer();
    void buildChatHistoryList();
    void showImageSourceOptions();
    void pickImage();
    void showChatOptionsDialog();
    void showClearAllConfirmationDialog();
    void showError();
    void copyText(const QString& text);

    ChatState* m_state;
    bool m_isInitialLoading = true;
    bool m_isInputEmpty = true;
    bool m_isScrolling = false;
    bool m_showJumpToNewest = false;
    bool m_showJumpToOldest = false;

    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_startView = nullptr;
    QWidget* m_conversation = nullptr;
    QWidget* m_newChatOverlay = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<MessageBubble*> m_bubbles; // oldest first, like the list on screen
    DotsAnimation* m_waitingDots = nullptr;
    QWidget* m_preview = nullptr;
    QLabel* m_previewImage = nullptr;
    QString m_previewPath;
    QPlainTextEdit* m_input = nullptr;
    IconButton* m_imageButton = nullptr;
    IconButton* m_sendButton = nullptr;
    IconButton* m_jumpToNewest = nullptr;
    IconButton* m_jumpToOldest = nullptr;
    QGraphicsOpacityEffect* m_oldestOpacity = nullptr;
    QPropertyAnimation* m_oldestFade = nullptr;
    QPropertyAnimation* m_scrollAnimation = nullptr;
    QTimer* m_scrollTimer = nullptr;
    QTimer* m_frameTimer = nullptr; // typing updates coalesced to one per frame
    bool m_stickToNewest = true;
    int m_lastOffset = 0;

    QPointer<EndDrawer> m_drawer;
    QPointer<Dialog> m_optionsDialog;
    QPointer<Dialog> m_clearDialog;
    QPointer<Dialog> m_errorDialog;
};
