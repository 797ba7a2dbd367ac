#pragma once

#include "platform/Html.h"
#include "platform/ui/Screen.h"

#include <QList>
#include <QString>

class LazyRows;
class NetworkErrorView;
class QStackedWidget;
class ScrollPage;
class SearchField;

// The examinations for which admit cards are published, searchable by name and
// numbered as shown. A PDF opens in the viewer, anything else with the desktop.
class AdmitCardScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdmitCardScreen)
public:
    explicit AdmitCardScreen(QWidget* parent = nullptr);
    // Also opens an entry a notice notification names.
    void navigateToWebView(const QString& title, const QString& url);

    void fetchExamData();
    // Shows the entries whose title contains the query, ignoring case.
    void filterExamList(const QString& query);

    bool isLoading() const { return m_loading; }
    const QList<LinkEntry>& allEntries() const { return m_allEntries; }
    const QList<LinkEntry>& shownEntries() const { return m_shownEntries; }
    SearchField* searchField() const { return m_search; }
    LazyRows* rows() const { return m_rows; }

private:
    void redraw();
    QWidget* makeExamCard(int index);

    bool m_loading = true;
    QList<LinkEntry> m_allEntries;
    QList<LinkEntry> m_shownEntries;
    QString m_query;
    QStackedWidget* m_stack;
    SearchField* m_search;
    ScrollPage* m_list;
    LazyRows* m_rows;
    NetworkErrorView* m_errorView;
    bool m_failed = false; // no page came: the network-error view with Retry
};
