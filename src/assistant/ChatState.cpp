/*
 * ChatState holds the list of saved chats, the current chat's shown messages and the conversation
 * turns sent to the model, and it drives the model requests and store writes around them. Each
 * store operation first obtains the device key through withStoreKey, then hands the chats to
 * ChatStore. A new chat runs from startNewChat through prepareInitialMessage (user name and
 * training text) and sendInitialMessage (the model's greeting) to finishNewChat, which adds the
 * record and saves it. A send runs from sendMessage through the optional study-passage lookup and
 * picture encoding to postMessage and handleReply, then a simulated typing of the answer, a title
 * update for a chat's first question, a save and finishSend. m_chatHistory is kept newest first
 * (prepended) while m_conversationHistory is oldest first (appended), and listeners learn of every
 * change through changed().
 */
#include "assistant/ChatState.h"

#include "assistant/AssistantLog.h"
#include "assistant/ChatStore.h"
#include "assistant/DeviceKey.h"
#include "assistant/GeminiClient.h"
#include "assistant/ModelPicture.h"
#include "assistant/StudyPrompt.h"
#include "cloud/CloudStorage.h"
#include "cloud/EnvVariables.h"
#include "platform/BoundedJson.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The title a chat record carries from finishNewChat until updateChatTitle replaces it with the
// first answered question.
const QString NewChatTitle = QStringLiteral("New Chat");
// Shown in two places: as the greeting when the priming answer is withheld, and as a system
// message under a withheld question.
const QString WithheldNotice = QStringLiteral("The answer was withheld by the model's safety filter.");

// The default reader behind m_readUserName; an absent preference makes prepareInitialMessage fall
// back to "Student".
std::optional<QString> defaultUserName() {
    return Preferences::getString(QStringLiteral("userName"));
}

// The default behind m_fetchTraining: downloads data/training.txt from cloud storage with
// `context` as the receiver and passes on the bytes together with the error turned into text.
void defaultTrainingFetch(QObject* context, ChatState::TrainingDone done) {
    CloudStorage::instance().downloadObject(
        QStringLiteral("data/training.txt"), context,
        [done = std::move(done)](const std::optional<QByteArray>& bytes, const CloudError& error) {
            done(bytes, error.toString());
        });
}

// What a refused request says about itself: the model service's error message when the body carries one
// ({"error": {"message": ...}}), else the body itself, shortened.
QString modelErrorText(const QByteArray& body) {
    // Any parse failure, including a body the bounded parser refuses, falls through to showing the
    // raw body.
    try {
        const OrderedJson reply = parseBoundedJson(std::string_view(body.constData(), size_t(body.size())));
        const auto error = reply.find("error");
        // Only an object whose "error" member is itself an object holding a string "message"
        // yields the service's text; every other shape falls through to the body.
        if (reply.is_object() && error != reply.end() && error->is_object()) {
            const auto message = error->find("message");
            if (message != error->end() && message->is_string())
                return fromStdString(message->get<std::string>());
        }
    } catch (const std::exception&) {
        // Not JSON: the body as it came.
    }
    // For example, a 1200-byte error page shows its first 500 bytes with whitespace runs collapsed
    // plus an ellipsis, while a 300-byte body is shown whole with no ellipsis.
    constexpr qsizetype kShownBytes = 500;
    const QString shown = QString::fromUtf8(body.left(kShownBytes)).simplified();
    return body.size() > kShownBytes ? shown + QStringLiteral("…") : shown;
}

} // namespace

// An empty storePath selects ChatStore::defaultPath(); the store is parented to this object, so it
// lives as long as the state.
ChatState::ChatState(const ChatTimings& timings, const QString& storePath, QObject* parent)
    : QObject(parent)
    , m_timings(timings)
    , m_store(new ChatStore(storePath.isEmpty() ? ChatStore::defaultPath() : storePath, this))
    , m_readUserName(&defaultUserName)
    , m_fetchTraining(&defaultTrainingFetch) {
    // Passes on the store's notice that an unreadable file was moved aside, which the screen turns
    // into keptAsideMessage.
    connect(m_store, &ChatStore::unreadableKeptAside, this, &ChatState::earlierChatsKeptAside);
}

ChatState::~ChatState() = default;

// Only the path is kept; the file is read when the next message is sent, and finishSend clears it
// afterwards.
void ChatState::setPickedImage(const std::optional<QString>& path) {
    m_pickedImage = path;
    Q_EMIT changed();
}

void ChatState::withStoreKey(std::function<void(const std::optional<QString>& key, const QString& error)> done) {
    DeviceKey::instance().obtain(
        this, [done = std::move(done)](const std::optional<QString>& key, const QString& error) {
            // The error text is empty exactly when a key is present, so callers may test either
            // one.
            done(key, key ? QString() : QStringLiteral("The chat key is not available: ") + error);
        });
}

// ---- Store operations -------------------------------------------------------------------------

void ChatState::loadPreviousChats() {
    // The load runs even without a key; if it fails, the key's error is logged in preference to
    // the store's own, since a missing key explains a failed read.
    withStoreKey([this](const std::optional<QString>& key, const QString& keyError) {
        // A store written before the device key opens with the key file's password once, and is saved
        // again with the device key.
        const auto former = EnvVariables::value(QStringLiteral("ENCRYPTION_PASSWORD"));
        m_store->load(
            key, this,
            [this, keyError](const QList<ChatRecord>& chats, const QString& error) {
                // A failed load leaves m_chats as it was; loadFinished fires either way, so
                // anything waiting on the first load is always released.
                if (error.isEmpty())
                    m_chats = chats;
                else
                    qCWarning(lcAssistant).noquote()
                        << QStringLiteral("Error loading previous chats: ") + (keyError.isEmpty() ? error : keyError);
                Q_EMIT changed();
                Q_EMIT loadFinished();
            },
            former);
    });
}

void ChatState::saveChatHistory(std::function<void(const QString& error)> done) {
    const QString now = chatTimestampNow();
    // A chat's first save takes the current time as both its id and its timestamp, and its title
    // from a user message in the history, or "Untitled" when there is none.
    if (!m_currentChatId) {
        m_currentChatId = now;
        std::optional<QString> title;
        for (const ChatMessage& message : std::as_const(m_chatHistory)) {
            if (message.isUser()) {
                title = message.text;
                break;
            }
        }
        // Both histories go through the image-removing helpers before entering the record.
        m_chats.append({now, title.value_or(QStringLiteral("Untitled")), removeImageDataFromChatHistory(m_chatHistory),
                        removeImageDataFromConversationHistory(m_conversationHistory), now, m_useStudyUnits});
    } else {
        // If no record matches the id, nothing in the list changes, but the list is still written
        // below.
        for (ChatRecord& record : m_chats) {
            if (record.id == *m_currentChatId) {
                record.chatHistory = removeImageDataFromChatHistory(m_chatHistory);
                record.conversationHistory = removeImageDataFromConversationHistory(m_conversationHistory);
                record.timestamp = now;
                record.useStudyUnits = m_useStudyUnits;
                break;
            }
        }
    }

    // Without a done callback, failures go to reportUncaught and success stays silent.
    const auto report = [done = std::move(done)](const QString& error) {
        if (done)
            done(error);
        else if (!error.isEmpty())
            reportUncaught(QStringLiteral("saveChatHistory"), error);
    };
    // The chats are copied here, so edits made while the key is being obtained are not part of
    // this write.
    withStoreKey([this, report, chats = m_chats](const std::optional<QString>& key, const QString& error) {
        if (!key) {
            // Reported after returning, like the write's own completion.
            QTimer::singleShot(0, this, [report, error] { report(error); });
            return;
        }
        m_store->save(chats, *key, this, report);
    });
}

void ChatState::loadMostRecentChat() {
    // An empty list starts a fresh chat, which means a model request for the greeting, rather than
    // showing nothing.
    if (m_chats.isEmpty()) {
        startNewChat();
        return;
    }
    // The last created, which is not necessarily the last saved.
    const ChatRecord& record = m_chats.constLast();
    m_chatHistory = record.chatHistory;
    m_conversationHistory = record.conversationHistory;
    m_currentChatId = record.id;
    m_useStudyUnits = record.useStudyUnits;
    Q_EMIT changed();
}

// Unlike loadMostRecentChat, this also asks the input bar to clear.
void ChatState::navigateToChatHistory(const ChatRecord& record) {
    m_chatHistory = record.chatHistory;
    m_conversationHistory = record.conversationHistory;
    m_currentChatId = record.id;
    m_useStudyUnits = record.useStudyUnits;
    Q_EMIT changed();
    Q_EMIT inputClearRequested();
}

void ChatState::deleteChat(const QString& id) {
    // Every record with this id is removed; if it is the open chat, a new chat starts and writes
    // its own record later.
    m_chats.removeIf([&id](const ChatRecord& record) { return record.id == id; });
    Q_EMIT changed();
    if (m_currentChatId && *m_currentChatId == id)
        startNewChat();
    // The snapshot is taken after the removal; a missing key is reported only when a store file
    // exists, so with no file nothing is written or reported.
    withStoreKey([this, chats = m_chats](const std::optional<QString>& key, const QString& error) {
        if (key) {
            m_store->saveIfExists(chats, *key, this, [](const QString& failure) {
                if (!failure.isEmpty())
                    reportUncaught(QStringLiteral("deleteChat"), failure);
            });
        } else if (QFile::exists(m_store->filePath())) {
            reportUncaught(QStringLiteral("deleteChat"), error);
        }
    });
    Q_EMIT changed();
}

// Memory is cleared first, then the store file is removed, and the new chat started last writes a
// fresh store with its first save.
void ChatState::clearAllChats() {
    m_chats.clear();
    m_chatHistory.clear();
    m_conversationHistory.clear();
    m_currentChatId.reset();
    Q_EMIT changed();
    m_store->remove(this, [](const QString& error) {
        if (!error.isEmpty())
            reportUncaught(QStringLiteral("clearAllChats"), error);
    });
    startNewChat();
}

// ---- Model operations -------------------------------------------------------------------------

void ChatState::fetchTrainingDataFromFirebase(std::function<void(const QString& text)> done) {
    m_fetchTraining(this, [done = std::move(done)](const std::optional<QByteArray>& bytes, const QString& error) {
        // An empty training text is a text: the chat is primed with it as it is.
        if (bytes) {
            // The bytes are read as Latin-1, one character per byte.
            done(QString::fromLatin1(*bytes));
            return;
        }
        qCWarning(lcAssistant).noquote() << QStringLiteral("Error fetching training data from Firebase: ") + error;
        // On failure this placeholder becomes the training text itself, so the chat still starts,
        // only less primed.
        done(QStringLiteral("Failed to load training data"));
    });
}

void ChatState::prepareInitialMessage(std::function<void(const QString& text)> done) {
    // May throw: the caller counts that as a failed attempt.
    const QString name = m_readUserName().value_or(QStringLiteral("Student"));
    fetchTrainingDataFromFirebase([name, done = std::move(done)](const QString& training) {
        done(QStringLiteral("Student Name: ") + name + QStringLiteral("\nTraining Data:\n") + training +
             QStringLiteral("\n"));
    });
}

void ChatState::sendInitialMessage(const QString& primingText,
                                   const std::function<void(const QString& greeting)>& done) {
    // Every failure path still calls done with an apology greeting, so a new chat always finishes
    // starting.
    const auto failed = [done](const QString& error) {
        qCWarning(lcAssistant).noquote() << QStringLiteral("Error sending initial message: ") + error;
        done(QStringLiteral("I apologize, but I encountered an error. How may I help you today?"));
    };
    const ConversationTurn priming = ConversationTurn::text(QStringLiteral("user"), primingText);
    // Only the priming turn is sent; the conversation is empty at this point because startNewChat
    // cleared it.
    GeminiClient::generateContent({priming}, this, [this, priming, done, failed](const HttpResponse& response) {
        // Also a body refused midway (too large, cut short), which comes with its status.
        if (!response.errorText.isEmpty()) {
            failed(response.errorText);
            return;
        }
        // A non-200 status logs the status and body and gives an apology greeting without touching
        // the conversation.
        if (response.status != 200) {
            qCWarning(lcAssistant).noquote()
                << QStringLiteral("Failed to send initial message: ") + QString::number(response.status);
            qCWarning(lcAssistant).noquote() << QStringLiteral("Response body: ") + QString::fromUtf8(response.body);
            done(QStringLiteral("I'm sorry, I couldn't process your request at the moment. How can I assist you?"));
            return;
        }
        OrderedJson reply;
        GeminiClient::Answer greeting;
        try {
            reply = parseBoundedJson(std::string_view(response.body.constData(), size_t(response.body.size())));
            greeting = GeminiClient::readAnswer(reply);
        } catch (const std::exception& readError) {
            failed(QString::fromUtf8(readError.what()));
            return;
        }
        // Covers both Withheld and None; only a withheld answer gets the safety notice.
        if (greeting.kind != GeminiClient::Answer::Kind::Text) {
            qCWarning(lcAssistant).noquote()
                << QStringLiteral("Unexpected response structure: ") +
                       fromStdString(reply.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
            done(greeting.kind == GeminiClient::Answer::Kind::Withheld
                     ? WithheldNotice
                     : QStringLiteral("I'm sorry, I received an unexpected response. How can I assist you?"));
            return;
        }
        // Priming and greeting join the conversation only on a text answer; after any failure
        // later requests go out without the priming.
        m_conversationHistory.append(priming);
        m_conversationHistory.append(ConversationTurn::text(QStringLiteral("model"), greeting.text));
        done(shownAnswer(greeting));
    });
}

void ChatState::startNewChat(const std::function<void()>& done) {
    m_chatHistory.clear();
    m_conversationHistory.clear();
    m_currentChatId.reset();
    m_useStudyUnits = false;
    // m_isNewChatLoading stays true until finishNewChat, whichever way the greeting was obtained.
    m_isNewChatLoading = true;
    m_sendCount = 0;
    Q_EMIT changed();
    startNewChatAttempt(1, done);
}

// Only throws raised synchronously are caught here, from m_readUserName or from starting the
// fetch; failures inside the later callbacks end in a greeting instead. Example: attempt 1 throws,
// waits retryWaitsMs[0]; attempt 2 throws, waits retryWaitsMs[1]; attempt 3 throws and finishes
// with the apology.
void ChatState::startNewChatAttempt(int attempt, const std::function<void()>& done) {
    try {
        prepareInitialMessage([this, done](const QString& priming) {
            sendInitialMessage(priming, [this, done](const QString& greeting) { finishNewChat(greeting, done); });
        });
    } catch (const std::exception& error) {
        qCWarning(lcAssistant).noquote() << QStringLiteral("Error starting new chat (attempt %1): ").arg(attempt) +
                                                QString::fromUtf8(error.what());
        if (attempt >= 3) {
            finishNewChat(QStringLiteral(
                              "I'm sorry, but I encountered an error while starting our chat. Please try again later."),
                          done);
            return;
        }
        QTimer::singleShot(m_timings.retryWaitsMs[size_t(attempt - 1)], this,
                           [this, attempt, done] { startNewChatAttempt(attempt + 1, done); });
    }
}

void ChatState::finishNewChat(const QString& greeting, std::function<void()> done) {
    // Prepended, so the greeting is the newest message, and it is the oldest once the student
    // writes.
    m_chatHistory.prepend(ChatMessage::gemini(greeting, chatTimestampNow()));
    m_isNewChatLoading = false;

    const QString now = chatTimestampNow();
    m_currentChatId = now;
    // The record is added before saving so that saveChatHistory finds it by id and rewrites it
    // instead of creating a second one.
    m_chats.append({now, NewChatTitle, m_chatHistory, m_conversationHistory, now});
    saveChatHistory([done = std::move(done)](const QString& error) {
        if (!error.isEmpty())
            reportUncaught(QStringLiteral("startNewChat"), error);
        if (done)
            done();
    });
    // Announced once the chat is in the list too, so the history shows it.
    Q_EMIT changed();
}

void ChatState::sendMessage(const QString& text) {
    // The count is per chat: startNewChat resets it and a send that never reached the service is
    // given back in handleReply; past the limit nothing is sent.
    if (m_sendCount >= SendLimit) {
        showChatLimitReachedMessage();
        return;
    }
    // Loading is switched on before the passage lookup and picture encoding, so both count as
    // waiting.
    m_isLoading = true;
    ++m_sendCount;
    Q_EMIT changed();

    withStudyPassages(text, [this, text](const QList<StudyPassage>& passages) {
        if (!m_pickedImage) {
            postMessage(text, {}, passages);
            return;
        }
        // Decoded and re-encoded on a worker: a large picture would stall the window.
        QtConcurrent::run(&ModelPicture::fromFile, *m_pickedImage)
            .then(this, [this, text, passages](const ModelPicture& picture) {
                // An empty JPEG means the picture could not be read or encoded; the send ends with
                // sendFailed and the picture is cleared.
                if (picture.jpeg.isEmpty()) {
                    failSend(QStringLiteral("Error sending message: ") + picture.error);
                    return;
                }
                postMessage(text, picture.jpeg, passages);
            });
    });
}

void ChatState::setUseStudyUnits(bool on) {
    // Setting the same value does nothing; otherwise the change is saved right away only if the
    // open chat already has a record.
    if (on == m_useStudyUnits)
        return;
    m_useStudyUnits = on;
    Q_EMIT changed();
    // Before the chat's record exists the flag goes in with its first save.
    if (m_currentChatId && std::any_of(m_chats.cbegin(), m_chats.cend(),
                                       [this](const ChatRecord& record) { return record.id == *m_currentChatId; }))
        saveChatHistory();
}

void ChatState::withStudyPassages(const QString& question, std::function<void(const QList<StudyPassage>&)> then) {
    // Nothing is looked up, and so nothing of the units can leave, while the switch is off.
    if (!m_useStudyUnits || !m_studySources || question.trimmed().isEmpty()) {
        then({});
        return;
    }
    m_studySources(question, this, [this, then = std::move(then)](const QList<StudyPassage>& passages) {
        // An empty result still sends the question, without passages, after announcing that none
        // was found.
        if (passages.isEmpty())
            Q_EMIT noStudyPassageFound();
        then(passages);
    });
}

void ChatState::postMessage(const QString& text, const QByteArray& jpeg, const QList<StudyPassage>& passages) {
    // The turn sent is the turn kept, so later requests repeat exactly what the model was given.
    const QString sentText = passages.isEmpty() ? text : studyQuestionText(passages, text);
    QList<StudySource> sources;
    for (const StudyPassage& passage : passages)
        sources.append(passage.source);
    ConversationTurn turn = ConversationTurn::text(QStringLiteral("user"), sentText);
    // The picture is added only to this request's turn; the turn kept after the reply is text
    // only, so later requests do not resend it.
    if (!jpeg.isEmpty())
        turn.parts.push_back(
            OrderedJson{{"inline_data", {{"mime_type", "image/jpeg"}, {"data", jpeg.toBase64().toStdString()}}}});
    // A copy: m_conversationHistory stays as it was until a reply succeeds.
    QList<ConversationTurn> contents = m_conversationHistory;
    contents.append(std::move(turn));
    GeminiClient::generateContent(contents, this, [this, text, sentText, sources](const HttpResponse& response) {
        handleReply(text, sentText, sources, response);
    });
}

// Used when the picture fails before any request is made.
void ChatState::failSend(const QString& why) {
    // Logged so that "it didn't answer" can be diagnosed; the key never travels in these texts.
    qCWarning(lcAssistant).noquote() << why;
    // Reported once the send has returned, as a failed reply would be.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT sendFailed();
        finishSend();
    });
}

void ChatState::handleReply(const QString& text, const QString& sentText, const QList<StudySource>& sources,
                            const HttpResponse& response) {
    // For answers the service did give: the send still counts against the limit, and the picture
    // is dropped.
    const auto failed = [this](const QString& why) {
        qCWarning(lcAssistant).noquote() << why;
        Q_EMIT sendFailed();
        finishSend();
    };
    // Also a body refused midway (too large, cut short), which comes with its status.
    if (!response.errorText.isEmpty()) {
        // Not the question's fault: "try other keywords" would send the student the wrong way.
        qCWarning(lcAssistant).noquote() << QStringLiteral("Error sending message: ") + response.errorText;
        // A send that never reached the service is given back, clamped at zero, and the picture is
        // kept through finishSend(true), so the question can go out again as it was.
        m_sendCount = std::max(0, m_sendCount - 1);
        Q_EMIT serviceUnreachable(text);
        finishSend(true);
        return;
    }
    if (response.status != 200) {
        failed(QStringLiteral("Failed to send message: %1 %2").arg(response.status).arg(modelErrorText(response.body)));
        return;
    }
    GeminiClient::Answer answer;
    try {
        answer = GeminiClient::readAnswer(
            parseBoundedJson(std::string_view(response.body.constData(), size_t(response.body.size()))));
    } catch (const std::exception& readError) {
        failed(QStringLiteral("Error sending message: ") + QString::fromUtf8(readError.what()));
        return;
    }
    // A withheld answer appends no turns and costs the send.
    if (answer.kind == GeminiClient::Answer::Kind::Withheld) {
        showWithheldAnswer(text);
        return;
    }
    if (answer.kind == GeminiClient::Answer::Kind::None) {
        failed(QStringLiteral("Error sending message: the reply holds no answer text"));
        return;
    }
    // The lists are the ones on screen now: a reply that outlived "New Chat" lands in the new chat.
    m_conversationHistory.append(ConversationTurn::text(QStringLiteral("user"), sentText));
    m_conversationHistory.append(ConversationTurn::text(QStringLiteral("model"), answer.text));
    // The chat shows the student's own question; the passages are in the turn and under the answer.
    m_chatHistory.prepend(ChatMessage::user(text, m_pickedImage.has_value(), chatTimestampNow()));
    Q_EMIT changed();

    // Once typing ends, a chat's first question becomes its title through updateChatTitle, which
    // saves, and then save() writes again; later questions only save.
    simulateTypingResponse(shownAnswer(answer), sources, [this, text] {
        const auto save = [this] {
            saveChatHistory([this](const QString& error) {
                if (!error.isEmpty())
                    Q_EMIT sendFailed();
                finishSend();
            });
        };
        // Counted after typing, on whatever chat is on screen by then.
        const auto userMessages = std::count_if(m_chatHistory.cbegin(), m_chatHistory.cend(),
                                                [](const ChatMessage& message) { return message.isUser(); });
        if (userMessages != 1) {
            save();
            return;
        }
        updateChatTitle(text, [this, save](const QString& error) {
            if (!error.isEmpty()) {
                Q_EMIT sendFailed();
                finishSend();
                return;
            }
            save();
        });
    });
}

// finishSend below announces the change and clears the picture.
void ChatState::showWithheldAnswer(const QString& text) {
    // The model gave no answer, so the conversation it is sent next time stays as it was; the student sees
    // the question and why nothing came back.
    m_chatHistory.prepend(ChatMessage::user(text, m_pickedImage.has_value(), chatTimestampNow()));
    m_chatHistory.prepend(ChatMessage::system(WithheldNotice, chatTimestampNow()));
    finishSend();
}

QString ChatState::shownAnswer(const GeminiClient::Answer& answer) {
    // A cut answer keeps its text and gains a note, both on screen and through the typing.
    if (!answer.cut)
        return answer.text;
    return answer.text + QStringLiteral("\n\n(The answer was cut off here: it reached the model's length limit.)");
}

// keepPicture is true only for the unreachable case in handleReply.
void ChatState::finishSend(bool keepPicture) {
    m_isLoading = false;
    if (!keepPicture)
        m_pickedImage.reset();
    Q_EMIT changed();
}

void ChatState::simulateTypingResponse(const QString& answer, const QList<StudySource>& sources,
                                       const std::function<void()>& done) {
    // An empty model message carrying the sources is prepended at once, and the timer fills in its
    // text.
    ChatMessage message = ChatMessage::gemini(QString(), chatTimestampNow());
    message.sources = sources;
    m_chatHistory.prepend(std::move(message));
    Q_EMIT changed();

    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(m_timings.typingDelayMs);
    // Shared, so the position persists across timer ticks and every copy of the lambda sees the
    // same count.
    auto shown = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, answer, shown, done] {
        // One code point at a time, so a surrogate pair never shows half.
        qsizetype next = *shown + 1;
        // For "a😀": tick one shows "a"; on tick two the high surrogate at 1 is followed by a low
        // one at 2, so next becomes 3 and the emoji appears whole.
        if (answer.at(*shown).isHighSurrogate() && next < answer.size() && answer.at(next).isLowSurrogate())
            ++next;
        *shown = next;
        // Whatever message is newest now gets the text, as the chat on screen may have changed.
        if (!m_chatHistory.isEmpty())
            m_chatHistory.first().text = answer.left(next);
        // Emitted on every tick; the screen coalesces these into one update per frame.
        Q_EMIT newestMessageTextChanged();
        if (next >= answer.size()) {
            timer->stop();
            timer->deleteLater();
            done();
        }
    });
    // An empty answer never starts the timer, since at(0) would be out of range; done is still
    // called after returning, as with typed answers.
    if (answer.isEmpty()) {
        timer->deleteLater();
        QTimer::singleShot(0, this, [done] { done(); });
        return;
    }
    timer->start();
}

void ChatState::updateChatTitle(const QString& text, std::function<void(const QString& error)> done) {
    // With no id or no matching record, done is called with no error and nothing is saved, so the
    // caller's save still runs.
    if (!m_currentChatId) {
        done({});
        return;
    }
    for (ChatRecord& record : m_chats) {
        if (record.id == *m_currentChatId) {
            record.title = text;
            Q_EMIT changed();
            saveChatHistory(std::move(done));
            return;
        }
    }
    done({});
}

// Shown without a request and without touching the send count or the loading flag.
void ChatState::showChatLimitReachedMessage() {
    m_chatHistory.prepend(
        ChatMessage::system(QStringLiteral("Chat limit reached. Please Start a new chat."), chatTimestampNow()));
    Q_EMIT changed();
}
