/*
 * Builds the chat screen and keeps it in step with a ChatState object, which holds the chats and
 * does the sending. The constructor lays out the title bar and a three-layer body, connects to the
 * state's signals, then asks the state to load earlier chats. Each change signal leads to redraw,
 * which copies the state into the message list, the input bar and an open drawer. Actions from the
 * title bar, input bar, messages and drawer are passed on to the state, while this class opens the
 * dialogs, the drawer and the image picker. The streamed newest answer reaches the message list
 * through a single-shot timer rather than on every change.
 */
#include "assistant/ChatScreen.h"

#include "assistant/ChatInputBar.h"
#include "assistant/ChatWidgets.h"
#include "assistant/HistoryDrawer.h"
#include "assistant/MessageList.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/Scrim.h"
#include "platform/ui/Theme.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Interval of the timer that batches updates to the newest message's text.
constexpr int FrameMs = 16;

// A full-body layer with the three-dot animation in its middle.
QWidget* waitingLayer(QWidget* layer) {
    // Returns the same layer, so it can be created and filled in one expression.
    auto* column = new QVBoxLayout(layer);
    column->addWidget(new DotsAnimation(DotsAnimation::Kind::Triangle, Tokens::textOnPrimary, layer), 0,
                      Qt::AlignCenter);
    return layer;
}

// The waiting dots over the input bar, in the messages' readable column on a wide window.
QLayout* readableFoot(QWidget* conversation, QWidget* dots, QWidget* inputBar) {
    auto* foot = new QWidget(conversation);
    foot->setObjectName(QStringLiteral("chatFoot"));
    foot->setMaximumWidth(Tokens::readableWidth);
    auto* footColumn = new QVBoxLayout(foot);
    footColumn->setContentsMargins(0, 0, 0, 0);
    footColumn->setSpacing(0);
    // Both widgets are moved into the foot, whatever parent they were created with.
    dots->setParent(foot);
    inputBar->setParent(foot);
    footColumn->addWidget(dots, 0, Qt::AlignLeft);
    footColumn->addWidget(inputBar);
    // Stretches of 1, 100 and 1 let the foot take nearly all of a narrow row; once it reaches
    // readableWidth, the two side stretches share the rest and keep it centred. The layout is
    // returned without a parent, and addLayout in the caller takes it over.
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    centred->addWidget(foot, 100);
    centred->addStretch(1);
    return centred;
}

} // namespace

ChatScreen::ChatScreen(QWidget* parent, const ChatTimings& timings, const QString& storePath)
    : Screen(parent)
    , m_state(new ChatState(timings, storePath, this))
    , m_frameTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("chatScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Tavrin Ai"));
    buildTitleBar(scaffold->titleBar());
    scaffold->setBody(buildBody());
    // followState connects to the state before loadPreviousChats runs, so signals emitted while
    // loading, loadFinished among them, already reach this screen.
    followState();

    m_state->loadPreviousChats();
    // The opening layer stays up for startAnimationMs whatever the load does; with this as its
    // context, the timer does not fire after the screen is gone.
    QTimer::singleShot(timings.startAnimationMs, this, [this] {
        m_isInitialLoading = false;
        redraw();
    });
    // Draws once now, so the start view is showing before the timer fires.
    redraw();
}

ChatScreen::~ChatScreen() {
    // Each QPointer reads null once its overlay is gone, so only live overlays are scheduled for
    // deletion, through the event loop rather than at once.
    for (Overlay* overlay : {static_cast<Overlay*>(m_drawer.data()), static_cast<Overlay*>(m_optionsDialog.data()),
                             static_cast<Overlay*>(m_clearDialog.data()), static_cast<Overlay*>(m_errorDialog.data()),
                             static_cast<Overlay*>(m_keptAsideDialog.data())}) {
        if (overlay)
            overlay->deleteLater();
    }
}

void ChatScreen::buildTitleBar(TitleBar* bar) {
    bar->setTitleBold(true);
    auto* newChat = new Button(QStringLiteral("New Chat"), Button::Kind::OnPrimary, QStringLiteral("newChatButton"));
    newChat->setIconName(QStringLiteral("add"));
    bar->addTrailingWidget(newChat);
    auto* menu = bar->addAction(QStringLiteral("menu"), QStringLiteral("Chat history"), QStringLiteral("menuButton"));
    // New Chat goes straight to the state; the menu opens the drawer, which openEndDrawer limits
    // to one at a time.
    connect(newChat, &QAbstractButton::clicked, this, [this] { m_state->startNewChat(); });
    connect(menu, &QAbstractButton::clicked, this, &ChatScreen::openEndDrawer);
}

QWidget* ChatScreen::buildBody() {
    // The conversation under the new-chat scrim under the opening animation, one over the other.
    auto* body = new QWidget(this);
    auto* layers = new QStackedLayout(body);
    // StackAll shows every layer together instead of one page at a time; visibility and raise in
    // redraw decide which layer covers the others. The order added is the conversation at the
    // bottom, then the scrim, then the start view.
    layers->setStackingMode(QStackedLayout::StackAll);
    // The scrim blocks input to the conversation beneath it while a new chat is being prepared.
    m_newChatOverlay = waitingLayer(new Scrim(body, Tokens::busyScrimOpacity, Scrim::Input::Block));
    m_newChatOverlay->setObjectName(QStringLiteral("newChatOverlay"));
    m_startView = waitingLayer(new QWidget(body));
    m_startView->setObjectName(QStringLiteral("startAnimation"));
    Theme::setSurface(m_startView, Theme::Surface::Dark);
    layers->addWidget(buildConversation(body));
    layers->addWidget(m_newChatOverlay);
    layers->addWidget(m_startView);
    return body;
}

QWidget* ChatScreen::buildConversation(QWidget* body) {
    m_conversation = new QWidget(body);
    m_conversation->setObjectName(QStringLiteral("conversationView"));
    m_messages = new MessageList(m_state->timings().scrollIdleMs, m_conversation);
    connect(m_messages, &MessageList::copyRequested, this, &ChatScreen::copyText);
    connect(m_messages, &MessageList::sourceRequested, this, &ChatScreen::openSource);
    m_waitingDots = new DotsAnimation(DotsAnimation::Kind::Wave, Tokens::primary, m_conversation);
    m_waitingDots->setObjectName(QStringLiteral("replyWaitingAnimation"));
    m_inputBar = new ChatInputBar(m_conversation);
    connect(m_inputBar, &ChatInputBar::attachRequested, this, &ChatScreen::showImageSourceOptions);
    connect(m_inputBar, &ChatInputBar::pictureRemoved, this, [this] { m_state->setPickedImage(std::nullopt); });
    connect(m_inputBar, &ChatInputBar::sendRequested, this, &ChatScreen::send);
    // The switch goes straight to the state; the bar's own display of it is set back from the
    // state in redraw.
    connect(m_inputBar, &ChatInputBar::studyUnitsToggled, m_state, &ChatState::setUseStudyUnits);

    auto* column = new QVBoxLayout(m_conversation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_messages, 1);
    column->addLayout(readableFoot(m_conversation, m_waitingDots, m_inputBar));
    // After the input bar is in its place, so Tab reaches the jump buttons after it.
    m_messages->addJumpButtons();
    return m_conversation;
}

void ChatScreen::followState() {
    // Single-shot and started only when idle, so a burst of newestMessageTextChanged signals
    // within 16 ms yields one setNewestText with the latest text rather than one call per signal.
    // Index 0 is the newest message, and the empty check covers a history cleared before the timer
    // fired.
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(FrameMs);
    connect(m_frameTimer, &QTimer::timeout, this, [this] {
        if (!m_state->chatHistory().isEmpty())
            m_messages->setNewestText(m_state->chatHistory()[0].textOrEmpty());
    });
    connect(m_state, &ChatState::changed, this, &ChatScreen::redraw);
    connect(m_state, &ChatState::newestMessageTextChanged, this, [this] {
        if (!m_frameTimer->isActive())
            m_frameTimer->start();
    });
    connect(m_state, &ChatState::sendFailed, this, &ChatScreen::showError);
    connect(m_state, &ChatState::serviceUnreachable, this, &ChatScreen::showUnreachable);
    connect(m_state, &ChatState::earlierChatsKeptAside, this, &ChatScreen::showKeptAside);
    connect(m_state, &ChatState::inputClearRequested, m_inputBar, &ChatInputBar::clear);
    connect(m_state, &ChatState::noStudyPassageFound, this,
            [this] { MessageBar::show(this, QStringLiteral("No downloaded unit mentions this")); });
    connect(m_state, &ChatState::loadFinished, this, [this] {
        if (m_state->chats().isEmpty())
            m_state->startNewChat();
        else
            QTimer::singleShot(0, this, &ChatScreen::showChatOptionsDialog); // after the next frame
    });
}

void ChatScreen::redraw() {
    // The start view hides everything else until the opening delay ends. After that, the scrim
    // shows only while a new chat loads, over a disabled conversation, and raise keeps the visible
    // layer on top of the stack.
    m_startView->setVisible(m_isInitialLoading);
    m_newChatOverlay->setVisible(!m_isInitialLoading && m_state->isNewChatLoading());
    m_conversation->setVisible(!m_isInitialLoading);
    m_conversation->setEnabled(!m_state->isNewChatLoading());
    if (m_isInitialLoading)
        m_startView->raise();
    else if (m_state->isNewChatLoading())
        m_newChatOverlay->raise();

    // Every change signal refills the widgets from the whole state, not only from the parts that
    // changed.
    m_messages->setMessages(m_state->chatHistory());
    m_waitingDots->setVisible(m_state->isLoading());
    m_inputBar->setPicture(m_state->pickedImage());
    m_inputBar->setStudyUnitsAvailable(m_state->hasStudySources());
    m_inputBar->setUsesStudyUnits(m_state->usesStudyUnits());
    // Only an existing drawer is refreshed; openEndDrawer fills a new one itself.
    if (m_drawer)
        m_drawer->setChats(m_state->chats());
}

void ChatScreen::send(const QString& text) {
    m_state->sendMessage(text);
}

void ChatScreen::copyText(const QString& text) {
    Platform::clipboard().setText(text);
    MessageBar::show(this, QStringLiteral("Copied to clipboard"));
}

void ChatScreen::openSource(const StudySource& source) {
    // Nothing happens without a viewer factory or a navigator, or when the factory returns no
    // screen.
    if (!m_sourceViewer || !navigator())
        return;
    if (Screen* viewer = m_sourceViewer(source))
        navigator()->push(viewer);
}

void ChatScreen::showImageSourceOptions() {
    // There is one source: the file dialog opens at once.
    pickImage();
}

void ChatScreen::pickImage() {
    // The file dialog answers through a callback that may run after this screen is gone; the
    // QPointer makes that a no-op, and an empty path is ignored too.
    QPointer<ChatScreen> guard(this);
    Platform::fileDialogs().pickImage(this, [guard](const QString& path) {
        if (guard && !path.isEmpty())
            guard->m_state->setPickedImage(path);
    });
}

void ChatScreen::openEndDrawer() {
    // At most one drawer: a second menu click while one exists does nothing.
    if (m_drawer)
        return;
    m_drawer = new HistoryDrawer(this);
    connect(m_drawer, &HistoryDrawer::chatChosen, this, [this](const ChatRecord& record) {
        // The drawer is closed before the state switches chats.
        if (m_drawer)
            m_drawer->close();
        m_state->navigateToChatHistory(record);
    });
    connect(m_drawer, &HistoryDrawer::deleteRequested, m_state, &ChatState::deleteChat);
    connect(m_drawer, &HistoryDrawer::clearAllRequested, this, &ChatScreen::showClearAllConfirmationDialog);
    m_drawer->setChats(m_state->chats());
    m_drawer->open();
}

void ChatScreen::showChatOptionsDialog() {
    auto* dialog = new Dialog(this, QStringLiteral("Chat Options"));
    dialog->setObjectName(QStringLiteral("chatOptionsDialog"));
    dialog->setText(QStringLiteral("What would you like to do?"));
    // Not closed by an outside click; the back action leaves the dialog and the screen together.
    dialog->setDismissibleByOutsideClick(false);
    QPointer<ChatScreen> guard(this);
    dialog->addButton(QStringLiteral("Continue Previous Chat"), Dialog::Role::Neutral, [guard] {
        if (guard)
            guard->m_state->loadMostRecentChat();
    });
    dialog->addButton(QStringLiteral("Start New Chat"), Dialog::Role::Accept, [guard] {
        if (guard)
            guard->m_state->startNewChat();
    });
    connect(dialog, &Overlay::dismissed, this, [this] {
        // Popping only while this screen is on top keeps the dismissal from removing another
        // screen pushed above it.
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });
    m_optionsDialog = dialog;
    dialog->open();
}

void ChatScreen::showClearAllConfirmationDialog() {
    auto* dialog = new Dialog(this, QStringLiteral("Confirm"));
    dialog->setObjectName(QStringLiteral("clearAllDialog"));
    dialog->setText(QStringLiteral("Are you sure you want to clear all Chats?"));
    dialog->setDismissibleByOutsideClick(false);
    // Cancel carries no action, so it only closes the dialog.
    dialog->addButton(QStringLiteral("Cancel"), Dialog::Role::Reject);
    QPointer<ChatScreen> guard(this);
    dialog->addButton(QStringLiteral("Yes, Clear"), Dialog::Role::Destructive, [guard] {
        if (!guard)
            return;
        guard->m_state->clearAllChats();
        // After clearing, an open drawer is closed as well.
        if (guard->m_drawer)
            guard->m_drawer->close();
    });
    m_clearDialog = dialog;
    dialog->open();
}

void ChatScreen::showError() {
    // Never any details: those could carry request data.
    m_errorDialog =
        Dialog::information(this, QStringLiteral("Aailaa \U0001FAE3"),
                            QStringLiteral("Sorry, i can't process this request try other keywords \U0001F910"));
    m_errorDialog->setObjectName(QStringLiteral("errorDialog"));
}

void ChatScreen::showUnreachable(const QString& question) {
    // The unsent question goes back into the field before the dialog shows; restoreText leaves
    // newer typed text in place.
    m_inputBar->restoreText(question);
    m_errorDialog = Dialog::information(this, QStringLiteral("No connection"), unreachableMessage());
    m_errorDialog->setObjectName(QStringLiteral("unreachableDialog"));
}

void ChatScreen::showKeptAside(const QString& asidePath) {
    // Said once: the file is moved aside once, and the store that replaces it can be read.
    m_keptAsideDialog = Dialog::information(this, QStringLiteral("Earlier chats could not be opened"),
                                            keptAsideMessage(QFileInfo(asidePath).fileName()));
    m_keptAsideDialog->setObjectName(QStringLiteral("chatsKeptAsideDialog"));
}
