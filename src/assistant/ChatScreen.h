#pragma once

#include "assistant/ChatState.h"
#include "platform/ui/Screen.h"

#include <QPointer>

#include <functional>

class ChatInputBar;
class Dialog;
class DotsAnimation;
class HistoryDrawer;
class MessageList;
class QTimer;
class TitleBar;

// The study assistant: a chat with the model, the history drawer of earlier
// chats, image attachment and the dialogs around them.
class ChatScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatScreen)
public:
    explicit ChatScreen(QWidget* parent = nullptr, const ChatTimings& timings = {}, const QString& storePath = {});
    ~ChatScreen() override;

    ChatState& state() { return *m_state; }
    // The screen that shows a study unit at a source's page (the PDF viewer), made by the
    // application; none, or a null screen, opens nothing.
    using SourceViewer = std::function<Screen*(const StudySource& source)>;
    void setSourceViewer(SourceViewer viewer) { m_sourceViewer = std::move(viewer); }
    bool isInitialLoading() const { return m_isInitialLoading; }

    // What the chat says when the chat store could not be read and was kept under `fileName`.
    static QString keptAsideMessage(const QString& fileName) {
        return QStringLiteral("They were kept, unchanged, as \"%1\" in your documents folder. New chats are saved "
                              "as usual.")
            .arg(fileName);
    }
    // What the chat says when a question did not reach the model service.
    static QString unreachableMessage() {
        return QStringLiteral("The study assistant could not be reached. Check your connection; your question is "
                              "still in the box, ready to send again.");
    }

private:
    void buildTitleBar(TitleBar* bar);
    QWidget* buildBody();
    QWidget* buildConversation(QWidget* body);
    void followState();
    void redraw();
    void send(const QString& text);
    void openEndDrawer();
    void showImageSourceOptions();
    void pickImage();
    void showChatOptionsDialog();
    void showClearAllConfirmationDialog();
    void showError();
    void showUnreachable(const QString& question);
    void showKeptAside(const QString& asidePath);
    void copyText(const QString& text);
    void openSource(const StudySource& source);

    ChatState* m_state;
    SourceViewer m_sourceViewer;
    bool m_isInitialLoading = true;

    QWidget* m_conversation = nullptr;
    MessageList* m_messages = nullptr;
    DotsAnimation* m_waitingDots = nullptr;
    ChatInputBar* m_inputBar = nullptr;
    QWidget* m_newChatOverlay = nullptr;
    QWidget* m_startView = nullptr;
    QTimer* m_frameTimer; // typing updates coalesced to one per frame

    QPointer<HistoryDrawer> m_drawer;
    QPointer<Dialog> m_optionsDialog;
    QPointer<Dialog> m_clearDialog;
    QPointer<Dialog> m_errorDialog;
    QPointer<Dialog> m_keptAsideDialog;
};
