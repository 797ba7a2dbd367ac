#pragma once

#include "platform/Html.h"
#include "platform/ui/Screen.h"

#include <QList>
#include <QUrl>

class NetworkErrorView;
class QStackedWidget;
class ResponsiveGrid;
class ScrollPage;

// The assignment question links of the university's assignments page, as a
// grid of cards that open in the browser.
class AssignmentsScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AssignmentsScreen)
public:
    explicit AssignmentsScreen(QWidget* parent = nullptr);

    void fetchAssignments();

    bool isLoading() const { return m_loading; }
    const QList<LinkEntry>& entries() const { return m_entries; }
    ResponsiveGrid* grid() const { return m_grid; }

private:
    void navigateToCourseScreen(const LinkEntry& entry);
    void redraw();

    QUrl m_pageAddress;
    bool m_loading = true;
    QList<LinkEntry> m_entries;
    QStackedWidget* m_stack;
    ScrollPage* m_page;
    ResponsiveGrid* m_grid;
    NetworkErrorView* m_errorView;
    bool m_failed = false; // no page came: the network-error view with Retry
};
