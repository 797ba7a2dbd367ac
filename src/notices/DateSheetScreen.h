#pragma once

#include "DateSheet.h"
#include "platform/ui/Screen.h"

#include <QList>
#include <QString>

class Label;
class LazyRows;
class NetworkErrorView;
class QStackedWidget;
class ScrollPage;

// The examination date sheets; each opens in the PDF viewer.
class DateSheetScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateSheetScreen)
public:
    explicit DateSheetScreen(QWidget* parent = nullptr);
    // Also opens an entry a notice notification names.
    void openDateSheet(const DateSheet& dateSheet);

    // The one load of the screen: pending, then a list of date sheets or a failure.
    struct Load {
        enum class State { Pending, Finished, Failed } state = State::Pending;
        QList<DateSheet> dateSheets;
        QString error;            // the failure's description
        bool unreachable = false; // failed for want of an answer: the network-error view with Retry
    };

    // Started when the screen opens, and again by the Retry of a page that did not come.
    void fetchDatesheets();

    const Load& load() const { return m_load; }

private:
    void finish(Load load);
    void redraw();

    Load m_load;
    QStackedWidget* m_stack;
    Label* m_message;
    ScrollPage* m_list;
    LazyRows* m_rows;
    NetworkErrorView* m_errorView;
};
