#pragma once

#include "platform/Html.h"
#include "platform/ui/Screen.h"

#include <QColor>
#include <QList>
#include <QString>

class EmptyState;
class Label;
class NetworkErrorView;
class PullToRefresh;
struct RepositoryPage;
class QStackedWidget;
class ScrollPage;
class SearchField;

// What sets one level of the repository chain apart from the others.
struct RepositoryLevel {
    enum class Rule { Headings, TopicRows };
    enum class WhenEmpty { EmptyPicture, OpenTopics, NoTopicsText };

    QString key;         // "semesters": object names
    QString titleSuffix; // " Semesters"
    QString searchLabel; // "Search Semesters"
    Rule rule = Rule::Headings;
    bool refreshable = true;
    bool errorView = true; // every failure shows the network-error view; else only a page that did not come
    WhenEmpty whenEmpty = WhenEmpty::EmptyPicture;
    // The log line of a status other than 200, and the prefix of any other failure.
    QString (*badStatusLog)(int status) = nullptr;
    QString badStatusText; // the failure's text for another status
    QString errorPrefix;
    QColor shade;
    QColor badge;

    static const RepositoryLevel& semesters();
    static const RepositoryLevel& subjects();
    static const RepositoryLevel& chapters();
    static const RepositoryLevel& topics();
};

// One level of the repository: fetches a page, scrapes its links, lists them with
// a search field. The members of the chain differ only by their RepositoryLevel
// and by the screen a tap opens.
class RepositoryListScreen : public Screen {
    Q_OBJECT
public:
    QString name() const { return m_name; }
    QString address() const { return m_address; }
    const RepositoryLevel& level() const { return m_level; }
    const QList<LinkEntry>& allEntries() const { return m_allEntries; }
    const QList<LinkEntry>& shownEntries() const { return m_shownEntries; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }

protected:
    RepositoryListScreen(const RepositoryLevel& level, const QString& name, const QString& address, QWidget* parent);

    // Reads the page and stores its entries (the level's fetch).
    void fetch();
    // Shows the entries whose title contains `text` (the level's filter).
    void filter(const QString& text);

    // Opens the next screen for a tapped entry.
    virtual void openEntry(const LinkEntry& entry) = 0;
    // Opens the topics of this very page (levels whose pages may have no headings).
    virtual void openOwnTopics() {}

    // Starts the first fetch once the subclass is complete (virtual calls are safe then).
    void start();

private:
    void fillStack();
    // Every page of a topics list, following its next-page links.
    void fetchTopicPages();
    // The log line of a page that failed, in the level's words.
    QString failureLine(const RepositoryPage& page) const;
    void finish(const QList<LinkEntry>& entries);
    // Logs the failure; a page that did not come at all shows the network-error view on every level.
    void fail(const RepositoryPage& page);
    void redraw();

    const RepositoryLevel& m_level;
    QString m_name;
    QString m_address;
    QString m_base;
    QList<LinkEntry> m_allEntries;
    QList<LinkEntry> m_shownEntries;
    bool m_loading = true;
    bool m_error = false;

    SearchField* m_search;
    QStackedWidget* m_stack;
    QWidget* m_spinner;
    NetworkErrorView* m_errorView = nullptr;
    EmptyState* m_empty;
    ScrollPage* m_list;
    PullToRefresh* m_pull = nullptr;
};
