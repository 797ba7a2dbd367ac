/*
 * Drives a ChatScreen pushed on a Navigator, with a local HTTP server answering every model POST
 * from the shared m_answer text. The tests cover the start animation, the options dialog for a
 * stored chat, sending text and pictures, keyboard and accessibility use, the jump buttons and the
 * history drawer. init rebuilds the server, relay setting, session, encryption password and
 * keyring for each test, and cleanup takes them down. Every screen comes from open, which swaps in
 * a fixed training fetcher and name reader. Widgets are then found by object name, so renaming one
 * in the screen breaks these lookups.
 */
#include "assistant/ChatScreen.h"
#include "assistant/ChatStore.h"
#include "assistant/ChatWidgets.h"
#include "assistant/DeviceKey.h"
#include "assistant/HistoryDrawer.h"
#include "assistant/MessageList.h"
#include "cloud/EnvVariables.h"
#include "platform/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/IconButton.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Theme.h"
#include "support/Fakes.h"
#include "support/FirebaseTestSupport.h"
#include "support/KeyringStandIn.h"
#include "support/LoopbackServer.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include <atomic>
#include <chrono>

namespace {

// Puts the text at candidates[0].content.parts[0].text, the only field these tests fill in a
// reply.
std::string replyWith(const std::string& text) {
    return OrderedJson{{"candidates", {{{"content", {{"parts", {{{"text", text}}}}}}}}}}.dump();
}

// Searches all descendants by object name and returns null when nothing matches; most callers use
// the result straight away, so a renamed widget crashes the test instead of failing it.
template <typename T> T* find(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

// Matches either the accessible name or the visible text, because dialog buttons may carry their
// label in either. The first match in findChildren order wins, and the result is null if none
// match.
QAbstractButton* buttonWithText(QWidget* root, const QString& text) {
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == text || button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestChatScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> m_server;
    // Set only by a test that wants the greeting request held back. The handler reads it on the
    // server's thread, so it is atomic.
    std::atomic<int> m_slowMillis{0};
    // Guards m_answer, which setAnswer writes on the GUI thread while the handler reads it on the
    // server's thread.
    std::mutex m_mutex;
    // The text that every model reply carries until the next setAnswer; init sets a Markdown
    // greeting with bold, a list and a code block.
    std::string m_answer;
    // Per-test temporary folder holding the chat store and any picture a test writes; removing it
    // in cleanup removes both.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Window that the screens are pushed onto and that dialogs and the history drawer are searched
    // under; resized and shown in init so visibility checks mean something.
    std::unique_ptr<Navigator> m_navigator;
    // Answers the screen's image picker with imageAnswer, counts imageRequests, and holds the
    // clipboard text the copy test reads.
    std::unique_ptr<FakePlatform> m_platform;
    // Timings handed to each ChatScreen; init resets them and shortens the waits so QTRY's default
    // timeout is enough.
    ChatTimings m_timings;

    // The file name is the same in every test, but it sits in that test's own temporary folder, so
    // no stored chats leak from one test to the next.
    QString storePath() const { return m_dir->filePath(QStringLiteral("previous_chats.json")); }

    void setAnswer(const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_answer = text;
    }

    // The fetcher calls done at once with the given bytes and an empty error string, and the name
    // reader always gives the same name. The greeting request therefore depends only on these and
    // on m_answer. The screen is pushed right away, so the start animation is running when this
    // returns.
    ChatScreen* open(const QByteArray& training = QByteArrayLiteral("notes")) {
        auto* screen = new ChatScreen(nullptr, m_timings, storePath());
        screen->state().setTrainingFetcher(
            [training](QObject*, const ChatState::TrainingDone& done) { done(training, QString()); });
        screen->state().setUserNameReader([] { return std::optional<QString>(QStringLiteral("Asha")); });
        m_navigator->push(screen);
        return screen;
    }

    // Past the opening animation, with the greeting of a new chat in place; null if that never happens.
    ChatScreen* openReadyToChat() {
        ChatScreen* screen = open();
        // Polls with QTest's default timeout. All three conditions must hold, so a screen still
        // showing the options dialog or still waiting for the greeting yields null.
        const bool ready = QTest::qWaitFor([screen] {
            return !screen->isInitialLoading() && !screen->state().isNewChatLoading() &&
                   !screen->state().chats().isEmpty();
        });
        return ready ? screen : nullptr;
    }

    void writeStore(const QList<ChatRecord>& chats) {
        // Uses the same password, "pw", that init puts in the environment and the keyring, so the
        // screen can open what is written here.
        ChatStore store(storePath());
        store.save(chats, QStringLiteral("pw"), nullptr);
    }

    // Gathers bubbles in findChildren order, which here puts the greeting first;
    // sendButtonAndSending relies on that when it drops index 0.
    static QStringList shownTexts(ChatScreen* screen) {
        QStringList texts;
        for (auto* bubble : screen->findChildren<MessageBubble*>(QStringLiteral("messageBubble")))
            texts << bubble->shownText();
        return texts;
    }

    void shoot(QWidget* widget, const QString& name) {
        // Screenshots are taken only when this variable names a folder; otherwise the function
        // returns before the 400 ms wait, so normal runs stay fast.
        const QString dir = qEnvironmentVariable("TAVRIN_SHOTS");
        if (dir.isEmpty())
            return;
        QTest::qWait(400); // let animations settle
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    // The theme is applied once for the whole application, before any widget is made.
    void initTestCase() { Theme::apply(*qApp); }

    // The server is started before its URL goes into the relay setting, and the session is given
    // 3600 s so it cannot expire during a test. The store password and keyring entry are both
    // "pw". startAnimationMs 100 and scrollIdleMs 150 keep the waits short; typingDelayMs 0
    // removes the per-character pause.
    void init() {
        m_server = std::make_unique<LoopbackServer>();
        setAnswer("Hello **Asha**! I can help with:\n\n- assignments\n- exams\n\n```\ncode()\n```");
        m_server->http().Post(R"(/v1beta/models/.*)",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  // The sleep comes before the lock is taken, so a held request
                                  // does not block setAnswer on the GUI thread.
                                  if (request.body.find("slow") != std::string::npos)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(m_slowMillis.load()));
                                  std::lock_guard lock(m_mutex);
                                  response.set_content(replyWith(m_answer), "application/json");
                              });
        m_server->start();
        Settings::setForTesting(QStringLiteral("services.gemini_relay"),
                                m_server->url(QString()).toString(QUrl::StripTrailingSlash));
        FirebaseAuthTestAccess::signInAnonymouslyAs(QStringLiteral("student-1"), QStringLiteral("screen-token"), 3600);
        EnvVariables::clearForTesting();
        EnvVariables::insert(QStringLiteral("ENCRYPTION_PASSWORD"), QStringLiteral("pw"));
        auto keyring = std::make_shared<KeyringStandIn::Store>();
        keyring->entries.insert(DeviceKey::keyringName(), QStringLiteral("pw"));
        DeviceKey::instance().resetForTesting(
            std::make_unique<KeyringStandIn>(KeyringStandIn::Mode::Working, std::move(keyring)));
        m_dir = std::make_unique<QTemporaryDir>();
        m_platform = std::make_unique<FakePlatform>();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(900, 700);
        m_navigator->show();
        // Defaults are restored first so that no test's timing changes carry into the next.
        m_timings = ChatTimings{};
        m_timings.startAnimationMs = 100;
        m_timings.scrollIdleMs = 150;
        m_timings.typingDelayMs = 0;
    }

    void cleanup() {
        // The navigator goes first, so the screens and their widgets are destroyed while the
        // server and the store folder still exist.
        m_navigator.reset();
        m_platform.reset();
        m_server.reset();
        m_dir.reset();
        FirebaseAuthTestAccess::reset();
    }

    void opensWithoutStoreIntoGreeting() {
        ChatScreen* screen = open();
        QVERIFY(screen->isInitialLoading());
        QVERIFY(find<QWidget>(screen, QStringLiteral("startAnimation"))->isVisible());
        QVERIFY(!find<QWidget>(screen, QStringLiteral("conversationView"))->isVisible());
        QTRY_VERIFY(!screen->isInitialLoading());
        // With no store file, no choice is offered: exactly one bubble, the greeting, appears.
        QTRY_COMPARE(shownTexts(screen).size(), 1);
        QVERIFY(!find<QWidget>(screen, QStringLiteral("startAnimation"))->isVisible());
        // The options dialog is only for stored chats, so here it must never have been created.
        QVERIFY(!m_navigator->findChild<Dialog*>(QStringLiteral("chatOptionsDialog")));
        // Saving runs in the background, so the test waits for the store to go idle before
        // checking that the file exists.
        screen->state().store().waitForIdle();
        QVERIFY(QFile::exists(storePath()));

        // The greeting is Markdown, shown formatted and selectable.
        auto* view = screen->findChild<MarkdownView*>(QStringLiteral("messageText"));
        QVERIFY(view);
        QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The init answer wraps a word in double asterisks; their absence shows the text was
        // rendered as Markdown, not shown raw.
        QVERIFY(!view->toPlainText().contains(QStringLiteral("**")));
        bool hasList = false;
        // A QTextList on any block comes from the "- assignments" and "- exams" lines of the init
        // answer.
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            hasList = hasList || block.textList();
        QVERIFY(hasList);
        // The new-chat overlay hides on its own once the greeting is in place.
        QTRY_VERIFY(!find<QWidget>(screen, QStringLiteral("newChatOverlay"))->isVisible());
        shoot(m_navigator.get(), QStringLiteral("new-chat-greeting"));
    }

    void storedChatsOfferOptions() {
        // The id doubles as the message timestamp and the last field, so the later record is later
        // by every one of these fields.
        const auto record = [](const QString& id, const QString& text) {
            return ChatRecord{id, text, {ChatMessage::gemini(text, id)}, {}, id};
        };
        writeStore({record(QStringLiteral("2024-05-01T10:00:00.000"), QStringLiteral("older chat")),
                    record(QStringLiteral("2024-05-02T10:00:00.000"), QStringLiteral("newest chat"))});
        ChatScreen* screen = open();
        Dialog* dialog = nullptr;
        // The dialog appears once the stored chats are loaded, which happens after open returns,
        // hence the retry.
        QTRY_VERIFY((dialog = m_navigator->findChild<Dialog*>(QStringLiteral("chatOptionsDialog"))));
        QCOMPARE(dialog->title(), QStringLiteral("Chat Options"));
        QCOMPARE(dialog->text(), QStringLiteral("What would you like to do?"));
        QTRY_VERIFY(!screen->isInitialLoading());
        shoot(m_navigator.get(), QStringLiteral("options-dialog"));
        // Continuing shows the newest stored chat alone, so no greeting request is made.
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Continue Previous Chat")), Qt::LeftButton);
        QTRY_COMPARE(shownTexts(screen), QStringList{QStringLiteral("newest chat")});

        // "Start New Chat" from the title bar shows the overlay until the greeting arrives.
        m_slowMillis = 300;
        // The training text contains "slow", so the greeting request body does too and the server
        // holds it for the 300 ms just set. That gives the test time to see the overlay shown and
        // the input disabled.
        screen->state().setTrainingFetcher(
            [](QObject*, const ChatState::TrainingDone& done) { done(QByteArrayLiteral("slow notes"), QString()); });
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("newChatButton")), Qt::LeftButton);
        auto* overlay = find<QWidget>(screen, QStringLiteral("newChatOverlay"));
        // The overlay shows as soon as the click is handled, before any reply arrives.
        QVERIFY(overlay->isVisible());
        QVERIFY(!find<QWidget>(screen, QStringLiteral("messageInput"))->isEnabled());
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(shownTexts(screen).size(), 1);
        QVERIFY(find<QWidget>(screen, QStringLiteral("messageInput"))->isEnabled());
    }

    void sendButtonAndSending() {
        ChatScreen* screen = openReadyToChat();
        QVERIFY(screen);
        auto* input = find<QPlainTextEdit>(screen, QStringLiteral("messageInput"));
        auto* sendButton = find<QAbstractButton>(screen, QStringLiteral("sendButton"));
        // Sending needs text or a picture; right after the greeting there is neither.
        QVERIFY(!sendButton->isEnabled());
        // Text made only of spaces and line breaks still leaves the button disabled.
        input->setPlainText(QStringLiteral("  \n "));
        QVERIFY(!sendButton->isEnabled());
        input->setFocus();
        input->clear();
        // Real key events are used, so the input's own handling of Return and spaces is exercised.
        QTest::keyClicks(input, QStringLiteral("first line"));
        QTest::keyClick(input, Qt::Key_Return); // Enter is a line break, never a send
        QTest::keyClicks(input, QStringLiteral("second  "));
        QCOMPARE(input->toPlainText(), QStringLiteral("first line\nsecond  "));
        QVERIFY(sendButton->isEnabled());
        setAnswer("Answer *one*");
        QTest::mouseClick(sendButton, Qt::LeftButton);
        // The input is emptied as soon as the click is handled, before the reply arrives.
        QCOMPARE(input->toPlainText(), QString());
        QVERIFY(!sendButton->isEnabled());
        QTRY_VERIFY(!screen->state().isLoading());
        const auto body = OrderedJson::parse(m_server->lastRequest()->body.toStdString());
        // Trailing spaces are trimmed before sending, so "first line\nsecond  " goes out as "first
        // line\nsecond".
        QCOMPARE(body["contents"].back()["parts"][0]["text"].get<std::string>(), std::string("first line\nsecond"));
        // Shown oldest first, after the greeting: the trimmed question, then the answer. The
        // answer's Markdown marker is part of its shown text.
        QCOMPARE(shownTexts(screen).mid(1),
                 (QStringList{QStringLiteral("first line\nsecond"), QStringLiteral("Answer *one*")}));
        // The user's own text stays plain.
        const auto bubbles = screen->findChildren<MessageBubble*>(QStringLiteral("messageBubble"));
        // The user's bubble holds a QLabel under the same object name that answers give their
        // MarkdownView.
        QVERIFY(bubbles[1]->findChild<QLabel*>(QStringLiteral("messageText")));

        // An image alone enables sending; the preview's close button drops it again.
        const QString imagePath = m_dir->filePath(QStringLiteral("pic.png"));
        // A 400 by 300 solid picture; its content is not checked, only that it is sent.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(0x43, 0xA0, 0x47));
        QVERIFY(image.save(imagePath));
        // The platform's image picker returns this path when the screen asks for a picture.
        m_platform->fileDialogs().imageAnswer = imagePath;
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("imageButton")), Qt::LeftButton);
        // Each click on the image button asks the picker exactly once.
        QCOMPARE(m_platform->fileDialogs().imageRequests, 1);
        QVERIFY(find<QWidget>(screen, QStringLiteral("imagePreview"))->isVisible());
        QVERIFY(sendButton->isEnabled());
        // Removing the picture with no text typed leaves nothing to send.
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("removeImageButton")), Qt::LeftButton);
        QVERIFY(!find<QWidget>(screen, QStringLiteral("imagePreview"))->isVisible());
        QVERIFY(!sendButton->isEnabled());

        // The picker still answers with the same path, so this picks the picture again.
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("imageButton")), Qt::LeftButton);
        setAnswer("A green rectangle.");
        QTest::keyClicks(input, QStringLiteral("What is this?"));
        QTest::mouseClick(sendButton, Qt::LeftButton);
        QVERIFY(sendButton->isEnabled()); // the image stays picked until the reply is handled
        QTRY_VERIFY(!screen->state().isLoading());
        // After the reply the picture has been used and the input is empty, so there is nothing
        // left to send.
        QVERIFY(!sendButton->isEnabled());
        // The picture was saved as PNG but goes out as JPEG.
        QVERIFY(m_server->lastRequest()->body.contains("\"mime_type\":\"image/jpeg\""));
        // Exactly one bubble, the second question's, shows the attachment note in place of the
        // picture.
        const auto attached = screen->findChildren<QLabel*>(QStringLiteral("imageAttachedLabel"));
        QCOMPARE(attached.size(), 1);
        QCOMPARE(attached[0]->text(), QStringLiteral("[Image attached]"));
        shoot(m_navigator.get(), QStringLiteral("conversation-with-image"));

        // Copy takes the raw text, not the time.
        auto copies = screen->findChildren<QAbstractButton*>(QStringLiteral("copyButton"));
        // Index 0 is the greeting's copy button, so index 1 copies the first question.
        QTest::mouseClick(copies[1], Qt::LeftButton);
        QCOMPARE(m_platform->clipboard().current, QStringLiteral("first line\nsecond"));
        // Copying also raises a message bar on the screen with the confirmation text.
        QVERIFY(MessageBar::current(screen));
        QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("Copied to clipboard"));
    }

    // With the keyboard and a reader: Tab leaves the input, Ctrl+Enter sends, a bubble is named by its
    // text and its copy button says which message it copies.
    void keyboardAndReaders() {
        ChatScreen* screen = openReadyToChat();
        QVERIFY(screen);
        m_navigator->activateWindow();
        // Focus checks only hold in an active window, so the test waits for activation before
        // typing.
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
        auto* input = find<QPlainTextEdit>(screen, QStringLiteral("messageInput"));
        auto* sendButton = find<QAbstractButton>(screen, QStringLiteral("sendButton"));
        // The tooltip advertises the shortcut, since Return alone only breaks the line.
        QVERIFY(sendButton->toolTip().contains(QStringLiteral("Ctrl+Enter")));
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("Explain recursion"));
        // Tab moves focus away instead of inserting a tab character, so the text is unchanged.
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(input->toPlainText(), QStringLiteral("Explain recursion"));
        QVERIFY(QApplication::focusWidget() != input);

        input->setFocus();
        setAnswer("Recursion calls itself.");
        QTRY_VERIFY(sendButton->isEnabled()); // once the greeting has been typed out
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(input->toPlainText(), QString()); // the shortcut's click comes a moment later
        QTRY_VERIFY(!screen->state().isLoading());
        QTRY_COMPARE(shownTexts(screen).last(), QStringLiteral("Recursion calls itself."));

        MessageBubble* answer = screen->findChildren<MessageBubble*>(QStringLiteral("messageBubble")).last();
        auto* text = answer->findChild<QWidget*>(QStringLiteral("messageText"));
        // The reader's name for an answer's text widget is the answer itself, and it is retried
        // while the text is still being set.
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name),
                     QStringLiteral("Recursion calls itself."));
        // Each copy button's accessible name includes the message it copies, so a reader can tell
        // the buttons apart.
        QCOMPARE(find<QWidget>(answer, QStringLiteral("copyButton"))->accessibleName(),
                 QStringLiteral("Copy message: Recursion calls itself."));
        // TabFocusReason makes the focus frame show as it would for keyboard use, for the
        // screenshots.
        text->setFocus(Qt::TabFocusReason);
        shoot(m_navigator.get(), QStringLiteral("focus-bubble"));
        find<QWidget>(screen, QStringLiteral("menuButton"))->setFocus(Qt::TabFocusReason);
        shoot(m_navigator.get(), QStringLiteral("focus-menu"));
    }

    // Escape on the options dialog closes the dialog and nothing else.
    void escapeClosesOnlyTheOptionsDialog() {
        const auto record = [](const QString& id, const QString& text) {
            return ChatRecord{id, text, {ChatMessage::gemini(text, id)}, {}, id};
        };
        writeStore({record(QStringLiteral("2024-05-02T10:00:00.000"), QStringLiteral("newest chat"))});
        ChatScreen* screen = open();
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
        QPointer<Dialog> dialog;
        QTRY_VERIFY((dialog = m_navigator->findChild<Dialog*>(QStringLiteral("chatOptionsDialog"))));
        // The dialog must hold keyboard focus, or Escape would go to the screen behind it.
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        // The navigator depth is taken before Escape, so a pop of the chat screen would show as a
        // smaller depth.
        const int depth = m_navigator->depth();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        // A short wait gives any delayed pop triggered by the same Escape time to happen before
        // the depth is compared.
        QTest::qWait(100);
        QCOMPARE(m_navigator->depth(), depth);
        QCOMPARE(m_navigator->top(), screen);
    }

    void failedSendShowsErrorDialog() {
        ChatScreen* screen = openReadyToChat();
        QVERIFY(screen);
        setAnswer("unused");
        // A picked picture that can no longer be read: the send fails before any request.
        screen->state().setPickedImage(m_dir->filePath(QStringLiteral("gone.png")));
        // The picture path was never written, so reading it fails before any request is made.
        screen->state().sendMessage(QStringLiteral("hello"));
        Dialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_navigator->findChild<Dialog*>(QStringLiteral("errorDialog"))));
        // The error dialog's title and text are fixed strings, checked exactly as they appear.
        QCOMPARE(dialog->title(), QStringLiteral("Aailaa \U0001FAE3"));
        QCOMPARE(dialog->text(), QStringLiteral("Sorry, i can't process this request try other keywords \U0001F910"));
        // Only the greeting remains; the failed question is not shown.
        QCOMPARE(shownTexts(screen).size(), 1);
    }

    void jumpButtons() {
        QList<ChatMessage> messages;
        // Each message is prepended, so the list ends with paragraph 39 at index 0, matching the
        // newest-first order of stored histories. Each body adds 400 characters, so the list is
        // far taller than the window.
        for (int i = 0; i < 40; ++i)
            messages.prepend(
                ChatMessage::gemini(QStringLiteral("Paragraph %1\n\n").arg(i) + QString(400, QLatin1Char('x')),
                                    QStringLiteral("2024-05-01T10:00:00.000")));
        writeStore({ChatRecord{QStringLiteral("2024-05-01T10:00:00.000"),
                               QStringLiteral("long"),
                               messages,
                               {},
                               QStringLiteral("2024-05-01T10:00:00.000")}});
        ChatScreen* screen = open();
        Dialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_navigator->findChild<Dialog*>(QStringLiteral("chatOptionsDialog"))));
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Continue Previous Chat")), Qt::LeftButton);
        QTRY_VERIFY(!screen->isInitialLoading());
        // All forty messages are shown once the stored chat is continued.
        QTRY_COMPARE(shownTexts(screen).size(), 40);
        auto* list = find<MessageList>(screen, QStringLiteral("messageList"));
        QScrollBar* bar = list->verticalScrollBar();
        // The scroll range must exceed 3000 px, so scrolling to 1500 px from the bottom and to 500
        // px from the top both land in the middle.
        QTRY_VERIFY(bar->maximum() > 3000);
        QTRY_COMPARE(bar->value(), bar->maximum()); // opens at the newest message
        QTRY_VERIFY(!list->isScrolling());
        // Let the bubbles finish sizing themselves before scrolling by hand.
        for (int previous = -1; previous != bar->maximum();) {
            // Each pass records the maximum and waits 50 ms, and the loop ends once a wait leaves
            // the maximum unchanged, so later resizes cannot move the bar under the checks below.
            previous = bar->maximum();
            QTest::qWait(50);
        }

        // A hand scroll starts a scrolling phase, and during it both jump buttons show.
        bar->setValue(bar->maximum() - 1500);
        QCOMPARE(bar->maximum() - bar->value(), 1500);
        QVERIFY(list->isScrolling());
        QVERIFY(list->showJumpToNewest());
        QVERIFY(list->showJumpToOldest());
        auto* down = find<QWidget>(screen, QStringLiteral("jumpToNewestButton"));
        auto* up = find<QWidget>(screen, QStringLiteral("jumpToOldestButton"));
        QVERIFY(down->isVisible());
        QVERIFY(up->isVisible());
        // After scrollIdleMs of quiet the list stops counting as scrolling, and the jump-to-newest
        // button hides.
        QTRY_VERIFY(!list->isScrolling());
        QVERIFY(!down->isVisible());

        bar->setValue(500); // within 1000 px of the oldest end
        // The check holds at once, with no wait for the scroll to go idle.
        QVERIFY(!list->showJumpToOldest());
        QVERIFY(!up->isVisible());
        // Clicking the jump button scrolls all the way to the newest message.
        QTest::mouseClick(down, Qt::LeftButton);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void historyDrawer() {
        ChatScreen* screen = open();
        // Before anything is loaded there is no history.
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("menuButton")), Qt::LeftButton);
        // The drawer is created under the navigator, not the screen, so it is searched for there.
        auto* drawer = m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer"));
        QVERIFY(drawer);
        QVERIFY(drawer->findChild<QLabel*>(QStringLiteral("noHistoryLabel")));
        // The first chat is listed once its greeting is in and saved.
        QTRY_COMPARE(screen->state().chats().size(), 1);
        // The open drawer follows the list as it changes, nothing left over from before.
        QVERIFY(!drawer->findChild<QLabel*>(QStringLiteral("noHistoryLabel")));
        QCOMPARE(drawer->findChildren<QAbstractButton*>(QStringLiteral("historyRow")).size(), 1);
        // Closing the drawer destroys it, so later openings create a new one.
        drawer->close();
        QTRY_VERIFY(!m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer")));

        setAnswer("Second greeting");
        bool started = false;
        // The callback runs once the new chat is in place; the flag lets the test wait for it.
        screen->state().startNewChat([&started] { started = true; });
        QTRY_VERIFY(started);
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("menuButton")), Qt::LeftButton);
        QTRY_VERIFY((drawer = m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer"))));
        // Two chats are listed under a single date heading, since both were created in the same
        // run.
        QTRY_COMPARE(drawer->findChildren<QAbstractButton*>(QStringLiteral("historyRow")).size(), 2);
        QCOMPARE(drawer->findChildren<QLabel*>(QStringLiteral("historyDateHeading")).size(), 1);
        shoot(m_navigator.get(), QStringLiteral("history-drawer"));

        // Opening the older chat closes the drawer.
        const auto rows = drawer->findChildren<QAbstractButton*>(QStringLiteral("historyRow"));
        // Rows run newest first, while chats() keeps creation order, so the last row and
        // chats().first() are the same chat.
        QTest::mouseClick(rows.last(), Qt::LeftButton);
        QTRY_VERIFY(!m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer")));
        QCOMPARE(*screen->state().currentChatId(), screen->state().chats().first().id);

        // Clear all: confirmation, then the drawer closes and a new chat shows.
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("menuButton")), Qt::LeftButton);
        QTRY_VERIFY((drawer = m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer"))));
        // Clearing asks first; nothing is deleted until the dialog is answered.
        QTest::mouseClick(drawer->findChild<QAbstractButton*>(QStringLiteral("clearAllButton")), Qt::LeftButton);
        Dialog* confirm = nullptr;
        QTRY_VERIFY((confirm = m_navigator->findChild<Dialog*>(QStringLiteral("clearAllDialog"))));
        QCOMPARE(confirm->title(), QStringLiteral("Confirm"));
        QCOMPARE(confirm->text(), QStringLiteral("Are you sure you want to clear all Chats?"));
        setAnswer("Fresh start");
        // Confirming clears every chat and starts a new one, whose greeting takes the answer just
        // set.
        QTest::mouseClick(buttonWithText(confirm, QStringLiteral("Yes, Clear")), Qt::LeftButton);
        QTRY_VERIFY(!m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer")));
        QTRY_COMPARE(shownTexts(screen), QStringList{QStringLiteral("Fresh start")});
        QTRY_COMPARE(screen->state().chats().size(), 1);

        // A row's own delete button takes the row away at once.
        QTest::mouseClick(find<QAbstractButton>(screen, QStringLiteral("menuButton")), Qt::LeftButton);
        QTRY_VERIFY((drawer = m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer"))));
        QCOMPARE(drawer->findChildren<QAbstractButton*>(QStringLiteral("historyRow")).size(), 1);
        QTest::mouseClick(drawer->findChild<QAbstractButton*>(QStringLiteral("deleteChatButton")), Qt::LeftButton);
        // The row goes at once, without waiting, and the empty label replaces it.
        QVERIFY(drawer->findChildren<QAbstractButton*>(QStringLiteral("historyRow")).isEmpty());
        QVERIFY(drawer->findChild<QLabel*>(QStringLiteral("noHistoryLabel")));
        // The deleted chat was the one on screen, so a new chat starts and its row appears in the
        // drawer that is still open.
        QTRY_COMPARE(drawer->findChildren<QAbstractButton*>(QStringLiteral("historyRow")).size(), 1);

        // From the keyboard alone: Return on a focused row opens its chat and closes the drawer.
        auto* row = drawer->findChild<QAbstractButton*>(QStringLiteral("historyRow"));
        row->setFocus(Qt::TabFocusReason);
        // Return on a focused row acts like a click: the chat opens and the drawer closes.
        QTest::keyClick(row, Qt::Key_Return);
        QTRY_VERIFY(!m_navigator->findChild<HistoryDrawer*>(QStringLiteral("historyDrawer")));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestChatScreen)
#include "tst_ChatScreen.moc"
