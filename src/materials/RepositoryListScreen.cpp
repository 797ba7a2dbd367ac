/*
 * Drives one screen of the repository chain from a RepositoryLevel. The constructor builds a
 * search bar over a stack of spinner, empty state, error view and list; start() triggers the first
 * fetch. fetch reads one page, or every linked page on topic levels, and ends in finish or fail,
 * which set m_allEntries, m_loading and m_error. filter narrows the entries, and redraw alone
 * turns that state into the visible stack page and rebuilds the cards. Subclasses supply openEntry
 * and may supply openOwnTopics.
 */
#include "RepositoryListScreen.h"

#include "EntryCard.h"
#include "RepositoryPage.h"
#include "materials/MaterialsLog.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/ClearLayout.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/Label.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Tokens.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Derives a heading level's words from its capitalised key. For "Semesters" and "semesters" the
// key is "semesters", the title suffix " Semesters", the failure text "Failed to load semesters"
// and the error prefix "Error fetching semesters: ".
RepositoryLevel headingLevel(const QString& key, const QString& suffix, RepositoryLevel::WhenEmpty whenEmpty,
                             const QColor& shade, const QColor& badge) {
    RepositoryLevel level;
    level.key = key.toLower();
    level.titleSuffix = QLatin1Char(' ') + key;
    level.searchLabel = QStringLiteral("Search ") + key;
    level.whenEmpty = whenEmpty;
    level.badStatusText = QStringLiteral("Failed to load ") + suffix;
    level.errorPrefix = QStringLiteral("Error fetching ") + suffix + QStringLiteral(": ");
    level.shade = shade;
    level.badge = badge;
    return level;
}

} // namespace

const RepositoryLevel& RepositoryLevel::semesters() {
    // Built once on first use; screens keep a reference to it in m_level, so it must live as long
    // as they do.
    static const RepositoryLevel level = headingLevel(QStringLiteral("Semesters"), QStringLiteral("semesters"),
                                                      WhenEmpty::EmptyPicture, Tokens::orange100, Tokens::orange800);
    return level;
}

const RepositoryLevel& RepositoryLevel::subjects() {
    static const RepositoryLevel level = headingLevel(QStringLiteral("Subjects"), QStringLiteral("subjects"),
                                                      WhenEmpty::OpenTopics, Tokens::purple100, Tokens::purple700);
    return level;
}

const RepositoryLevel& RepositoryLevel::chapters() {
    static const RepositoryLevel level = headingLevel(QStringLiteral("Chapters"), QStringLiteral("chapters"),
                                                      WhenEmpty::OpenTopics, Tokens::red100, Tokens::red800);
    return level;
}

const RepositoryLevel& RepositoryLevel::topics() {
    // Topics differ from the heading levels: rows of a paged table, no pull-to-refresh, the error
    // view only for unreachable pages, a worded empty state, and a log line that names the bad
    // status.
    static const RepositoryLevel level = [] {
        RepositoryLevel topics;
        topics.key = QStringLiteral("topics");
        topics.titleSuffix = QStringLiteral(" Topics");
        topics.searchLabel = QStringLiteral("Search Topics");
        topics.rule = Rule::TopicRows;
        topics.refreshable = false;
        topics.errorView = false;
        topics.whenEmpty = WhenEmpty::NoTopicsText;
        topics.badStatusLog = [](int status) {
            return QStringLiteral("Failed to load data: ") + QString::number(status);
        };
        topics.errorPrefix = QStringLiteral("Error fetching data: ");
        topics.shade = Tokens::blue100;
        topics.badge = Tokens::blue800;
        return topics;
    }();
    return level;
}

RepositoryListScreen::RepositoryListScreen(const RepositoryLevel& level, const QString& name, const QString& address,
                                           QWidget* parent)
    : Screen(parent)
    , m_level(level)
    , m_name(name)
    , m_address(address)
    , m_base(repositoryBase())
    , m_search(new SearchField(QString(), level.key + QStringLiteral("Search"), this))
    , m_stack(new QStackedWidget(this))
    , m_spinner(new CenteredSpinner(m_stack))
    , m_empty(new EmptyState(
          level.whenEmpty == RepositoryLevel::WhenEmpty::NoTopicsText ? QStringLiteral("No topics found") : QString(),
          m_stack))
    , m_list(new ScrollPage) {
    setObjectName(level.key + QStringLiteral("Screen"));
    auto* scaffold = new Scaffold(this, name + level.titleSuffix);
    m_search->setLabel(level.searchLabel);
    m_search->setAccessibleName(level.searchLabel);
    scaffold->addSearchBar(m_search);
    scaffold->setBody(m_stack);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { filter(text); });
    // The stack starts on the spinner, since m_loading is true until a fetch ends; nothing is
    // fetched here, start() does that.
    fillStack();
    redraw();
}

void RepositoryListScreen::fillStack() {
    m_spinner->setObjectName(QStringLiteral("loadingView"));
    m_stack->addWidget(m_spinner);
    m_empty->setObjectName(QStringLiteral("emptyView"));
    // The topics say it in words alone; the other levels show the picture alone.
    m_empty->setPictureShown(m_level.whenEmpty != RepositoryLevel::WhenEmpty::NoTopicsText);
    m_stack->addWidget(m_empty);
    m_errorView = new NetworkErrorView(m_stack);
    m_stack->addWidget(m_errorView);
    connect(m_errorView, &NetworkErrorView::retryRequested, this, [this] { fetch(); });
    m_list->setObjectName(m_level.key + QStringLiteral("List"));
    Accessibility::setRole(m_list->content(), QAccessible::List);
    m_list->contentLayout()->setSpacing(12);
    keepReadableWidth(m_list, Tokens::readableWidth, Tokens::spacing);
    if (m_level.refreshable) {
        // The list lives inside the pull-to-refresh wrapper when the level refreshes, else
        // directly in the stack; either way it gets its parent here.
        m_pull = new PullToRefresh(m_list, m_stack);
        m_stack->addWidget(m_pull);
        connect(m_pull, &PullToRefresh::refreshRequested, this, [this] { fetch(); });
    } else {
        m_list->setParent(m_stack);
        m_stack->addWidget(m_list);
    }
}

void RepositoryListScreen::start() {
    fetch();
}

void RepositoryListScreen::fetch() {
    // Clearing the error first lets a retry leave the error view for the spinner.
    m_loading = true;
    m_error = false;
    redraw();
    if (m_level.rule == RepositoryLevel::Rule::TopicRows) {
        fetchTopicPages();
        return;
    }
    getWithClient(m_address, this, [this](const HttpResponse& response) {
        // The base is copied so the off-thread parser reads no member of the screen.
        const QString base = m_base;
        readRepositoryPageOffThread(
            response, m_level.badStatusText, this,
            [base](const HtmlDocument& document) { return parseHeadingEntries(document, base); },
            [this](const RepositoryPage& page, const QList<LinkEntry>& entries) {
                if (page.loaded)
                    finish(entries);
                else
                    fail(page);
            });
    });
}

void RepositoryListScreen::fetchTopicPages() {
    readTopicPages(m_address, m_base, m_level.badStatusText, this, [this](const TopicPages& pages) {
        // Only a failed first page fails the screen. In the later-failure log, pagesRead counts
        // only the pages that loaded, so two good pages and a failing third are logged as page 3.
        if (!pages.first.loaded) {
            fail(pages.first);
            return;
        }
        // What came before a failing page is shown; the failure is only logged.
        if (pages.laterFailure)
            qCWarning(lcMaterials).noquote()
                << failureLine(*pages.laterFailure) +
                       QStringLiteral(" (page %1 of the list, %2)").arg(pages.pagesRead + 1).arg(pages.laterAddress);
        finish(pages.entries);
    });
}

QString RepositoryListScreen::failureLine(const RepositoryPage& page) const {
    // For a status other than 200 the level's own wording is used if it has one: topics at 404 log
    // "Failed to load data: 404". A semesters page at 404 has no such function and logs "Error
    // fetching semesters: Failed to load semesters".
    if (page.status > 0 && page.status != 200 && m_level.badStatusLog)
        return m_level.badStatusLog(page.status);
    return m_level.errorPrefix + page.error;
}

void RepositoryListScreen::finish(const QList<LinkEntry>& entries) {
    m_allEntries = entries;
    m_shownEntries = entries;
    m_loading = false;
    redraw();
    // An empty page on an OpenTopics level hands over to the page's own topics, after the empty
    // state has been shown.
    if (m_allEntries.isEmpty() && m_level.whenEmpty == RepositoryLevel::WhenEmpty::OpenTopics)
        openOwnTopics();
}

void RepositoryListScreen::fail(const RepositoryPage& page) {
    qCWarning(lcMaterials).noquote() << failureLine(page);
    m_loading = false;
    // "No topics found" would blame the page for a connection that is down.
    m_error = m_level.errorView || page.unreachable;
    redraw();
}

void RepositoryListScreen::filter(const QString& text) {
    m_shownEntries = filterEntries(m_allEntries, text);
    redraw();
}

void RepositoryListScreen::redraw() {
    // Ends the pull gesture's busy state on any outcome other than a new load.
    if (m_pull && !m_loading)
        m_pull->finish();
    if (m_loading) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    if (m_error) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (m_shownEntries.isEmpty()) {
        // Under the picture, a line that says whether the page is empty or the search found nothing.
        if (m_level.whenEmpty != RepositoryLevel::WhenEmpty::NoTopicsText)
            m_empty->setText(m_allEntries.isEmpty() ? QStringLiteral("No %1 found").arg(m_level.key)
                                                    : QStringLiteral("No %1 match your search").arg(m_level.key));
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    QVBoxLayout* layout = m_list->contentLayout();
    clearLayout(layout);
    // Cards are rebuilt from scratch on every redraw and numbered 1, 2, 3 by position in the shown
    // list, so a search renumbers them.
    for (qsizetype i = 0; i < m_shownEntries.size(); ++i) {
        const LinkEntry entry = m_shownEntries[i];
        auto* card = new EntryCard(int(i + 1), entry.title, m_level.shade, m_level.badge, m_list->content());
        card->setObjectName(m_level.key + QStringLiteral("Card"));
        Accessibility::setRole(card, QAccessible::ListItem);
        // The entry is captured by value, so the card still opens it after the lists are replaced.
        connect(card, &Card::clicked, this, [this, entry] { openEntry(entry); });
        layout->addWidget(card);
    }
    // The stretch keeps a short list at the top of the page.
    layout->addStretch();
    m_stack->setCurrentWidget(m_pull ? static_cast<QWidget*>(m_pull) : m_list);
}
