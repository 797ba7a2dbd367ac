#pragma once

#include "assistant/ChatRecord.h"
#include "assistant/GeminiClient.h"
#include "assistant/StudySources.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class ChatStore;
struct HttpResponse;

// Every wait the chat gives, so tests can shorten them.
struct ChatTimings {
    int startAnimationMs = 2000;                 // the screen's opening animation
    int scrollIdleMs = 2000;                     // jump buttons hide this long after the last scroll
    std::array<int, 2> retryWaitsMs{2000, 4000}; // after the first and the second failed priming attempt
    int typingDelayMs = 1;                       // before each character of an answer
};

// The chat screen's state: the chats of the store, the chat on screen, and the
// operations that load, save, start, send, continue, delete and clear chats.
// It lives exactly as long as its screen; replies and timers that complete
// after that are dropped.
class ChatState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChatState)
public:
    static constexpr int SendLimit = 15;

    // Reads the student's name; may throw std::exception (a failing preferences store).
    using UserNameReader = std::function<std::optional<QString>()>;
    using TrainingDone = std::function<void(const std::optional<QByteArray>& bytes, const QString& error)>;
    using TrainingFetcher = std::function<void(QObject* context, TrainingDone done)>;

    explicit ChatState(const ChatTimings& timings = {}, const QString& storePath = {}, QObject* parent = nullptr);
    ~ChatState() override;

    void setUserNameReader(UserNameReader reader) { m_readUserName = std::move(reader); }
    void setTrainingFetcher(TrainingFetcher fetcher) { m_fetchTraining = std::move(fetcher); }
    // Without sources the study-unit switch has no effect: questions go out as they are.
    void setStudySources(StudySources sources) { m_studySources = std::move(sources); }
    bool hasStudySources() const { return bool(m_studySources); }
    const ChatTimings& timings() const { return m_timings; }
    ChatStore& store() { return *m_store; }

    const QList<ChatRecord>& chats() const { return m_chats; }
    const QList<ChatMessage>& chatHistory() const { return m_chatHistory; }
    const QList<ConversationTurn>& conversationHistory() const { return m_conversationHistory; }
    const std::optional<QString>& currentChatId() const { return m_currentChatId; }
    int sendCount() const { return m_sendCount; }
    bool isLoading() const { return m_isLoading; }
    bool isNewChatLoading() const { return m_isNewChatLoading; }
    const std::optional<QString>& pickedImage() const { return m_pickedImage; }
    void setPickedImage(const std::optional<QString>& path);
    // The chat's "Use my study units" switch: while on, each question is sent with the passages the
    // study sources find for it. Kept with the chat record (saved at once); a new chat starts off.
    bool usesStudyUnits() const { return m_useStudyUnits; }
    void setUseStudyUnits(bool on);

    // Store operations.
    void loadPreviousChats();
    // `done` gets an empty text on success; without `done` a failure is only logged.
    void saveChatHistory(std::function<void(const QString& error)> done = {});
    void loadMostRecentChat();
    void navigateToChatHistory(const ChatRecord& record);
    void deleteChat(const QString& id);
    void clearAllChats();

    // Model operations.
    // `done` runs once the new chat has been saved (or its save failed).
    void startNewChat(const std::function<void()>& done = {});
    void sendMessage(const QString& text);

Q_SIGNALS:
    // Anything the screen shows changed.
    void changed();
    // Only the text of the newest message changed (typing); cheap to follow.
    void newestMessageTextChanged();
    // Loading the store finished, successfully or not.
    void loadFinished();
    // A student message got no answer (the error dialog).
    void sendFailed();
    // A student message did not reach the model service at all (no connection, a time-out): the
    // question is given back, and the send does not count towards the limit.
    void serviceUnreachable(const QString& question);
    // The store could not be read and was moved aside to `asidePath` (nothing lost), before the first write.
    void earlierChatsKeptAside(const QString& asidePath);
    // The message input must be emptied (a chat from the history was opened).
    void inputClearRequested();
    // A question asked with the study-unit switch on found no passage; it is sent as it is.
    void noStudyPassageFound();

private:
    // The chat store's key (DeviceKey); `error` says why there is none.
    void withStoreKey(std::function<void(const std::optional<QString>& key, const QString& error)> done);

    void fetchTrainingDataFromFirebase(std::function<void(const QString& text)> done);
    void prepareInitialMessage(std::function<void(const QString& text)> done);
    void sendInitialMessage(const QString& primingText, const std::function<void(const QString& greeting)>& done);
    void startNewChatAttempt(int attempt, const std::function<void()>& done);
    void finishNewChat(const QString& greeting, std::function<void()> done);
    void withStudyPassages(const QString& question, std::function<void(const QList<StudyPassage>&)> then);
    void postMessage(const QString& text, const QByteArray& jpeg, const QList<StudyPassage>& passages);
    void failSend(const QString& why);
    void handleReply(const QString& text, const QString& sentText, const QList<StudySource>& sources,
                     const HttpResponse& response);
    void showWithheldAnswer(const QString& text);
    // The answer as the chat shows it: with a note when the model cut it off.
    static QString shownAnswer(const GeminiClient::Answer& answer);
    // `keepPicture`: the picked picture stays for the next send (this one never left).
    void finishSend(bool keepPicture = false);
    void simulateTypingResponse(const QString& answer, const QList<StudySource>& sources,
                                const std::function<void()>& done);
    void updateChatTitle(const QString& text, std::function<void(const QString& error)> done);
    void showChatLimitReachedMessage();

    ChatTimings m_timings;
    ChatStore* m_store;
    UserNameReader m_readUserName;
    TrainingFetcher m_fetchTraining;
    StudySources m_studySources;

    QList<ChatRecord> m_chats;
    QList<ChatMessage> m_chatHistory;
    QList<ConversationTurn> m_conversationHistory;
    std::optional<QString> m_currentChatId;
    int m_sendCount = 0;
    bool m_isLoading = false;
    bool m_isNewChatLoading = false;
    std::optional<QString> m_pickedImage;
    bool m_useStudyUnits = false;
};
