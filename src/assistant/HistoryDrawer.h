#pragma once

#include "assistant/ChatRecord.h"
#include "platform/ui/SideDrawer.h"

class QVBoxLayout;
class QWidget;

// The chat history: slides in from the trailing edge over a scrim. Under the brand header
// the saved chats by date, each row opening its chat or deleting it, or "No history";
// "Clear All" at the foot.
class HistoryDrawer final : public SideDrawer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryDrawer)
public:
    explicit HistoryDrawer(QWidget* anyWidgetInWindow);

    // Shows these chats instead of the ones shown so far.
    void setChats(const QList<ChatRecord>& chats);

Q_SIGNALS:
    void chatChosen(const ChatRecord& record);
    void deleteRequested(const QString& id);
    void clearAllRequested();

protected:
    // The keyboard starts on the list, not on the destructive "Clear All" at its foot.
    QWidget* firstFocus(const QList<QWidget*>& stops) const override;

private:
    QWidget* buildHeader();
    QWidget* buildList(const QList<ChatRecord>& chats);
    QWidget* buildHeading(const QString& date);
    QWidget* buildRow(const ChatRecord& record);

    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    QWidget* m_clearAll;
};
