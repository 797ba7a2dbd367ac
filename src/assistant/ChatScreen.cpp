#include "assistant/ChatScreen.h"

#include "assistant/ChatWidgets.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Icon.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Tokens.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int JumpDistance = 1000;
constexpr int FrameMs = 16;

// A widget that swallows every click, for the "starting a new chat" overlay.
class BlockingOverlay final : public QWidget {
public:
    explicit BlockingOverlay(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 128));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

// A dark full-body background for the opening animation.
class DarkBackground final : public QWidget {
public:
    explicit DarkBackground(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x21, 0x21, 0x21));
    }
};

// Input that grows with its text up to a limit, then scrolls.
class GrowingInput final : public QPlainTextEdit {
public:
    explicit GrowingInput(QWidget* parent)
        : QPlainTextEdit(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override {
        const int lines = qMax(1, document()->lineCount());
        const int lineHeight = fontMetrics().lineSpacing();
        // One line fits the field's 48 px; each further line adds its height.
        return {200, qMin(500, 48 + (lines - 1) * lineHeight)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        setFixedHeight(sizeHint().height());
    }
};

} // namespace

ChatScreen::ChatScreen(QWidget* parent, const ChatTimings& timings, const QString& storePath)
    : Screen(parent)
    , m_state(new ChatState(timings, storePath, this)) {
    setObjectName(QStringLiteral("chatScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new TitleBar(QStringLiteral("Tavrin Ai"), this);
    titleBar->setTitleBold(true);
    auto* newChat = new Button(QStringLiteral("New Chat"), Button::Kind::Text, QStringLiteral("newChatButton"));
    newChat->setIconName(QStringLiteral("add"));
    newChat->setProperty("onPrimary", true);
    newChat->setStyleSheet(QStringLiteral("color: white;"));
    newChat->setIcon(Icon::icon(QStringLiteral("add"), Tokens::textOnPrimary));
    titleBar->addTrailingWidget(newChat);
    auto* menu =
        titleBar->addAction(QStringLiteral("menu"), QStringLiteral("Chat history"), QStringLiteral("menuButton"));
    connect(newChat, &QAbstractButton::clicked, this, [this] { m_state->startNewChat(); });
    connect(menu, &QAbstractButton::clicked, this, &ChatScreen::openEndDrawer);
    column->addWidget(titleBar);

    auto* body = new QWidget(this);
    m_bodyStack = new QStackedLayout(body);
    m_bodyStack->setStackingMode(QStackedLayout::StackAll);
    column->addWidget(body, 1);

    // The conversation view.
    m_conversation = new QWidget(body);
    m_conversation->setObjectName(QStringLiteral("conversationView"));
    auto* conversation = new QVBoxLayout(m_conversation);
    conversation->setContentsMargins(0, 0, 0, 0);
    conversation->setSpacing(0);

    m_list = new QScrollArea(m_conversation);
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget;
    m_listContent->setProperty("surface", QStringLiteral("white"));
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(8, 8, 8, 8);
    m_listLayout->setSpacing(4);
    m_listLayout->addStretch(1); // messages sit at the bottom, newest last
    m_list->setWidget(m_listContent);
    conversation->addWidget(m_list, 1);

    m_waitingDots = new DotsAnimation(DotsAnimation::Kind::Wave, Tokens::primary, m_conversation);
    m_waitingDots->setObjectName(QStringLiteral("replyWaitingAnimation"));
    conversation->addWidget(m_waitingDots, 0, Qt::AlignLeft);

    m_preview = new QWidget(m_conversation);
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    m_preview->setFixedSize(300, 260);
    m_previewImage = new QLabel(m_preview);
    m_previewImage->setGeometry(0, 0, 300, 260);
    m_previewImage->setAlignment(Qt::AlignCenter);
    auto* removeImage = new IconButton(QStringLiteral("close"), QStringLiteral("Remove image"),
                                       QStringLiteral("removeImageButton"), m_preview, Tokens::error);
    removeImage->move(300 - 44, 4);
    connect(removeImage, &QAbstractButton::clicked, this, [this] { m_state->setPickedImage(std::nullopt); });
    conversation->addWidget(m_preview, 0, Qt::AlignLeft);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 8, 8, 8);
    inputRow->setSpacing(8);
    m_imageButton = new IconButton(QStringLiteral("add_photo_alternate"), QStringLiteral("Attach image"),
                                   QStringLiteral("imageButton"), m_conversation, Tokens::primary);
    connect(m_imageButton, &QAbstractButton::clicked, this, &ChatScreen::showImageSourceOptions);
    m_input = new GrowingInput(m_conversation);
    m_input->setObjectName(QStringLiteral("messageInput"));
    m_input->setAccessibleName(QStringLiteral("Ask me anything"));
    m_input->setPlaceholderText(QStringLiteral("Ask me anything"));
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_isInputEmpty = m_input->toPlainText().trimmed().isEmpty();
        redraw();
    });
    m_sendButton = new IconButton(QStringLiteral("send"), QStringLiteral("Send"), QStringLiteral("sendButton"),
                                  m_conversation, Tokens::textSecondary);
    m_sendButton->setAttribute(Qt::WA_StyledBackground);
    m_sendButton->setStyleSheet(QStringLiteral("QToolButton#sendButton { background: #3F51B5; border-radius: 20px; }"
                                               "QToolButton#sendButton:disabled { background: #9FA8DA; }"));
    connect(m_sendButton, &QAbstractButton::clicked, this, &ChatScreen::send);
    inputRow->addWidget(m_imageButton, 0, Qt::AlignBottom);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_sendButton, 0, Qt::AlignBottom);
    conversation->addLayout(inputRow);

    m_jumpToNewest = new IconButton(QStringLiteral("arrow_downward"), QStringLiteral("Jump to newest message"),
                                    QStringLiteral("jumpToNewestButton"), m_conversation, Tokens::textOnPrimary);
    m_jumpToOldest = new IconButton(QStringLiteral("arrow_upward"), QStringLiteral("Jump to oldest message"),
                                    QStringLiteral("jumpToOldestButton"), m_conversation, Tokens::textOnPrimary);
    for (IconButton* jump : {m_jumpToNewest, m_jumpToOldest}) {
        jump->setAttribute(Qt::WA_StyledBackground);
        jump->setStyleSheet(QStringLiteral("QToolButton { background: #3F51B5; border-radius: 20px; }"));
        jump->hide();
    }
    m_oldestOpacity = new QGraphicsOpacityEffect(m_jumpToOldest);
    m_jumpToOldest->setGraphicsEffect(m_oldestOpacity);
    m_oldestFade = new QPropertyAnimation(m_oldestOpacity, "opacity", this);
    m_oldestFade->setDuration(200);
    connect(m_jumpToNewest, &QAbstractButton::clicked, this,
            [this] { animateScrollTo(m_list->verticalScrollBar()->maximum()); });
    connect(m_jumpToOldest, &QAbstractButton::clicked, this, [this] { animateScrollTo(0); });
    m_scrollAnimation = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(500);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setSingleShot(true);
    m_scrollTimer->setInterval(timings.scrollIdleMs);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] {
        m_isScrolling = false;
        redraw();
    });
    QScrollBar* bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_stickToNewest)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        m_stickToNewest = value >= bar->maximum();
        // Offsets count from the newest end: growth below that keeps the list in place is no scroll.
        if (bar->maximum() - value != m_lastOffset)
            scrollListener();
    });

    m_newChatOverlay = new BlockingOverlay(body);
    m_newChatOverlay->setObjectName(QStringLiteral("newChatOverlay"));
    auto* overlayLayout = new QVBoxLayout(m_newChatOverlay);
    overlayLayout->addWidget(new DotsAnimation(DotsAnimation::Kind::Triangle, Tokens::textOnPrimary, m_newChatOverlay),
                             0, Qt::AlignCenter);

    m_startView = new DarkBackground(body);
    m_startView->setObjectName(QStringLiteral("startAnimation"));
    auto* startLayout = new QVBoxLayout(m_startView);
    startLayout->addWidget(new DotsAnimation(DotsAnimation::Kind::Triangle, Tokens::textOnPrimary, m_startView), 0,
                           Qt::AlignCenter);

    m_bodyStack->addWidget(m_conversation);
    m_bodyStack->addWidget(m_newChatOverlay);
    m_bodyStack->addWidget(m_startView);

    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(FrameMs);
    connect(m_frameTimer, &QTimer::timeout, this, &ChatScreen::refreshNewestText);

    connect(m_state, &ChatState::changed, this, &ChatScreen::redraw);
    connect(m_state, &ChatState::newestMessageTextChanged, this, [this] {
        if (!m_frameTimer->isActive())
            m_frameTimer->start();
    });
    connect(m_state, &ChatState::sendFailed, this, &ChatScreen::showError);
    connect(m_state, &ChatState::inputClearRequested, this, [this] { m_input->clear(); });
    connect(m_state, &ChatState::loadFinished, this, [this] {
        if (m_state->chats().isEmpty())
            m_state->startNewChat();
        else
            QTimer::singleShot(0, this, &ChatScreen::showChatOptionsDialog); // after the next frame
    });

    m_state->loadPreviousChats();
    QTimer::singleShot(timings.startAnimationMs, this, [this] {
        m_isInitialLoading = false;
        redraw();
    });
    redraw();
}

ChatScreen::~ChatScreen() {
    for (Overlay* overlay :
         {static_cast<Overlay*>(m_drawer.data()), static_cast<Overlay*>(m_optionsDialog.data()),
          static_cast<Overlay*>(m_clearDialog.data()), static_cast<Overlay*>(m_errorDialog.data())}) {
        if (overlay)
            overlay->deleteLater();
    }
}

void ChatScreen::redraw() {
    m_startView->setVisible(m_isInitialLoading);
    m_newChatOverlay->setVisible(!m_isInitialLoading && m_state->isNewChatLoading());
    m_conversation->setVisible(!m_isInitialLoading);
    m_conversation->setEnabled(!m_state->isNewChatLoading());
    if (m_isInitialLoading)
        m_startView->raise();
    else if (m_state->isNewChatLoading())
        m_newChatOverlay->raise();

    syncMessages();
    m_waitingDots->setVisible(m_state->isLoading());

    const auto& picked = m_state->pickedImage();
    m_preview->setVisible(picked.has_value());
    if (picked && *picked != m_previewPath) {
        m_previewPath = *picked;
        QPixmap image(*picked);
        QPixmap framed(300, 260);
        framed.fill(Qt::transparent);
        if (!image.isNull()) {
            const QPixmap scaled = image.scaled(300, 260, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter painter(&framed);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRect target((300 - scaled.width()) / 2, (260 - scaled.height()) / 2, scaled.width(),
                               scaled.height());
            QPainterPath clip;
            clip.addRoundedRect(target, Tokens::imageRadius, Tokens::imageRadius);
            painter.setClipPath(clip);
            painter.drawPixmap(target, scaled);
        }
        m_previewImage->setPixmap(framed);
    } else if (!picked) {
        m_previewPath.clear();
    }

    m_sendButton->setEnabled(!m_isInputEmpty || picked.has_value());
    m_sendButton->setColor(m_isInputEmpty ? Tokens::textSecondary : Tokens::textOnPrimary);

    m_jumpToNewest->setVisible(m_showJumpToNewest && m_isScrolling);
    if (m_showJumpToOldest) {
        m_jumpToOldest->show();
        const qreal target = m_isScrolling ? 1.0 : 0.0;
        if (m_oldestFade->endValue().toReal() != target || m_oldestFade->state() != QAbstractAnimation::Running) {
            if (!qFuzzyCompare(m_oldestOpacity->opacity() + 1, target + 1)) {
                m_oldestFade->stop();
                m_oldestFade->setStartValue(m_oldestOpacity->opacity());
                m_oldestFade->setEndValue(target);
                m_oldestFade->start();
            }
        }
        m_jumpToOldest->setAttribute(Qt::WA_TransparentForMouseEvents, !m_isScrolling);
    } else {
        m_jumpToOldest->hide();
    }
    placeFloatingButtons();

    if (m_drawer)
        buildChatHistoryList();
}

void ChatScreen::syncMessages() {
    const QList<ChatMessage>& history = m_state->chatHistory();
    const qsizetype count = history.size();
    // Bubbles are oldest first; keep the ones that still match, rebuild the rest.
    qsizetype same = 0;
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
    while (m_bubbles.size() > same)
        delete m_bubbles.takeLast();
    for (qsizetype i = same; i < count; ++i) {
        auto* bubble = new MessageBubble(history[count - 1 - i], m_listContent);
        connect(bubble, &MessageBubble::copyRequested, this, &ChatScreen::copyText);
        m_listLayout->addWidget(bubble);
        m_bubbles.append(bubble);
    }
    if (same < count)
        m_stickToNewest = true;
}

void ChatScreen::refreshNewestText() {
    const QList<ChatMessage>& history = m_state->chatHistory();
    if (history.isEmpty() || m_bubbles.isEmpty())
        return;
    m_bubbles.last()->setText(history[0].textOrEmpty());
}

void ChatScreen::placeFloatingButtons() {
    const int right = m_conversation->width() - 16;
    const int bottom = m_conversation->height();
    m_jumpToNewest->setFixedSize(40, 40);
    m_jumpToOldest->setFixedSize(40, 40);
    m_jumpToNewest->move(right - 40, bottom - 80 - 40);
    m_jumpToOldest->move(right - 40, bottom - 136 - 40);
    m_jumpToNewest->raise();
    m_jumpToOldest->raise();
}

void ChatScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    placeFloatingButtons();
}

void ChatScreen::scrollListener() {
    const QScrollBar* bar = m_list->verticalScrollBar();
    // Offsets count from the newest end of the list.
    const int offset = bar->maximum() - bar->value();
    m_lastOffset = offset;
    const int largest = bar->maximum();
    m_showJumpToNewest = offset > JumpDistance;
    m_showJumpToOldest = (largest - offset) > JumpDistance;
    m_isScrolling = true;
    m_scrollTimer->start(); // restarts a running one
    redraw();
}

void ChatScreen::animateScrollTo(int value) {
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(m_list->verticalScrollBar()->value());
    m_scrollAnimation->setEndValue(value);
    m_scrollAnimation->start();
}

void ChatScreen::send() {
    const QString text = m_input->toPlainText().trimmed();
    m_input->clear();
    m_state->sendMessage(text);
    m_isInputEmpty = true;
    redraw();
}

void ChatScreen::copyText(const QString& text) {
    Platform::clipboard().setText(text);
    MessageBar::show(this, QStringLiteral("Copied to clipboard"));
}

void ChatScreen::showImageSourceOptions() {
    // There is one source: the file dialog opens at once.
    pickImage();
}

void ChatScreen::pickImage() {
    QPointer<ChatScreen> guard(this);
    Platform::fileDialogs().pickImage(this, [guard](const QString& path) {
        if (guard && !path.isEmpty())
            guard->m_state->setPickedImage(path);
    });
}

void ChatScreen::openEndDrawer() {
    if (m_drawer)
        return;
    m_drawer = new EndDrawer(this);
    auto* clearAll = new Button(QStringLiteral("Clear All"), Button::Kind::Danger, QStringLiteral("clearAllButton"));
    clearAll->setIconName(QStringLiteral("clear_all"));
    connect(clearAll, &QAbstractButton::clicked, this, &ChatScreen::showClearAllConfirmationDialog);
    m_drawer->setFooter(clearAll);
    buildChatHistoryList();
    m_drawer->open();
}

void ChatScreen::buildChatHistoryList() {
    QVBoxLayout* content = m_drawer->contentLayout();
    while (QLayoutItem* item = content->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#drawerHeader { background: #3F51B5; }"));
    header->setFixedHeight(120);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    auto* brand = new Label(QStringLiteral("Tavrin"), Label::Role::Headline, header);
    brand->setOnColor(true);
    headerLayout->addWidget(brand, 0, Qt::AlignLeft | Qt::AlignBottom);
    content->addWidget(header);

    if (m_state->chats().isEmpty()) {
        auto* none = new Label(QStringLiteral("No history"), Label::Role::Secondary);
        none->setObjectName(QStringLiteral("noHistoryLabel"));
        none->setAlignment(Qt::AlignCenter);
        content->addWidget(none, 1);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("historyList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setProperty("surface", QStringLiteral("white"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    for (const auto& [date, records] : groupChatsByDate(m_state->chats())) {
        auto* heading = new Label(date, Label::Role::Heading, list);
        heading->setObjectName(QStringLiteral("historyDateHeading"));
        heading->setContentsMargins(8, 12, 8, 4);
        rows->addWidget(heading);
        for (const ChatRecord& record : records) {
            auto* row = new QPushButton(list);
            row->setObjectName(QStringLiteral("historyRow"));
            row->setAccessibleName(record.displayTitle());
            row->setProperty("kind", QStringLiteral("drawerItem"));
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(56);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(12, 6, 4, 6);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* title = new Label(record.displayTitle(), Label::Role::Body, row);
            title->setElided(true);
            title->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* time = new Label(chatTimeText(record.timestamp), Label::Role::Caption, row);
            time->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(title);
            texts->addWidget(time);
            rowLayout->addLayout(texts, 1);
            auto* remove = new IconButton(QStringLiteral("delete"), QStringLiteral("Delete chat"),
                                          QStringLiteral("deleteChatButton"), row, Tokens::textSecondary);
            rowLayout->addWidget(remove);
            const ChatRecord chosen = record;
            connect(row, &QAbstractButton::clicked, this, [this, chosen] {
                if (m_drawer)
                    m_drawer->close();
                m_state->navigateToChatHistory(chosen);
            });
            const QString id = record.id;
            connect(remove, &QAbstractButton::clicked, this, [this, id] { m_state->deleteChat(id); });
            rows->addWidget(row);
        }
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    content->addWidget(scroll, 1);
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
    dialog->addButton(QStringLiteral("Cancel"), Dialog::Role::Reject);
    QPointer<ChatScreen> guard(this);
    dialog->addButton(QStringLiteral("Yes, Clear"), Dialog::Role::Destructive, [guard] {
        if (!guard)
            return;
        guard->m_state->clearAllChats();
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
