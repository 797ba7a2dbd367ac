/*
 * Reads the admit-card page, parses it into link entries, and shows them as numbered cards
 * narrowed by a search field. Two flags drive redraw: m_loading picks the spinner, m_failed the
 * network-error view, and otherwise the list view is filled from m_shownEntries. fetchExamData
 * raises m_loading and clears m_failed before asking for the page. Its callback stores every entry
 * and reapplies the last query. filterExamList always rebuilds m_shownEntries from m_allEntries,
 * so narrowing and widening both work. Tapping a card opens a PDF address in the viewer and hands
 * any other address to the desktop.
 */
#include "AdmitCardScreen.h"

#include "NoticePage.h"
#include "NumberBadge.h"
#include "documents/PDFScreen.h"
#include "notices/NoticesLog.h"
#include "platform/Address.h"
#include "platform/TextFilter.h"
#include "platform/ui/Card.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NetworkErrorView.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/ReadableWidth.h"
#include "platform/ui/Scaffold.h"
#include "platform/ui/ScrollPage.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Tokens.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

AdmitCardScreen::AdmitCardScreen(QWidget* parent)
    : Screen(parent)
    , m_stack(new QStackedWidget(this))
    , m_search(new SearchField(QStringLiteral("Enter exam name"), QStringLiteral("examSearchField")))
    , m_list(new ScrollPage)
    , m_errorView(new NetworkErrorView) {
    setObjectName(QStringLiteral("admitCardScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("Admit Card"));
    scaffold->setBody(m_stack);

    // The order of pages matters: redraw selects the spinner as index 0 and the list view as index
    // 1, and the error view by its widget.
    m_stack->addWidget(new CenteredSpinner(m_stack));
    auto* listView = new QWidget(m_stack);
    auto* listColumn = new QVBoxLayout(listView);
    listColumn->setContentsMargins(0, 16, 0, 0);
    listColumn->setSpacing(0);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    m_search->setLabel(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    searchRow->addWidget(m_search);
    listColumn->addLayout(searchRow);
    listColumn->addWidget(m_list, 1);
    m_list->setObjectName(QStringLiteral("examList"));
    // LazyRows fills the scroll page's content layout from a row count and a factory called per
    // index.
    m_rows = new LazyRows(m_list, m_list->contentLayout());
    keepReadableWidth(m_list, Tokens::readableWidth, Tokens::spacing);
    m_stack->addWidget(listView);
    m_stack->addWidget(m_errorView);
    // Retry runs the whole fetch again, which first returns the stack to the spinner.
    connect(m_errorView, &NetworkErrorView::retryRequested, this, &AdmitCardScreen::fetchExamData);

    connect(m_search, &QLineEdit::textChanged, this, &AdmitCardScreen::filterExamList);

    // m_loading starts true, so this first redraw shows the spinner until the page answers.
    redraw();
    fetchExamData();
}

void AdmitCardScreen::fetchExamData() {
    // Clearing m_failed here is what lets a Retry leave the error view.
    m_loading = true;
    m_failed = false;
    redraw();
    const QUrl url = universityPage(QStringLiteral("/darnu/studentzone/results/6"));
    // parseExamEntries turns the page into entries, and the callback receives both the page's
    // outcome and those entries; `this` is the context.
    fetchNoticePage(url, BodyRule::ByCharset, this, parseExamEntries,
                    [this](const NoticePage& page, const QList<LinkEntry>& entries) {
                        if (page.outcome == NoticePage::Outcome::Failed) {
                            // No page at all: a spinner for ever would pass it off as work in progress.
                            qCWarning(lcNotices).noquote() << QStringLiteral("Error fetching exam data: ") + page.error;
                            m_loading = false;
                            m_failed = true;
                            redraw();
                            return;
                        }
                        // Any other unloaded outcome, such as a bad status, empties both lists and
                        // shows the empty list view with a message bar instead of the Retry view.
                        if (!page.isLoaded()) {
                            m_loading = false;
                            m_allEntries.clear();
                            m_shownEntries.clear();
                            redraw();
                            MessageBar::show(this, QStringLiteral("Failed to load exam data"));
                            return;
                        }
                        // Both lists start from every entry; a stored query then narrows the shown
                        // one.
                        m_allEntries = entries;
                        m_shownEntries = m_allEntries;
                        m_loading = false;
                        // A query typed while loading still applies.
                        if (!m_query.isEmpty())
                            filterExamList(m_query);
                        else
                            redraw();
                    });
}

void AdmitCardScreen::filterExamList(const QString& query) {
    // The query is kept even while loading, when redraw still shows the spinner, so that the
    // arriving page is filtered by it.
    m_query = query;
    const TextFilter filter(query);
    m_shownEntries.clear();
    for (const LinkEntry& entry : std::as_const(m_allEntries)) {
        // TextFilter decides the match; an empty m_allEntries, as before the page arrives, leaves
        // nothing shown.
        if (filter.matches(entry.title))
            m_shownEntries.append(entry);
    }
    redraw();
}

void AdmitCardScreen::redraw() {
    // Loading takes precedence over a failure, so a Retry in flight shows the spinner.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_failed) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    // Rows are rebuilt for the current shown count on every redraw, including each keystroke in
    // the search field.
    m_rows->show(int(m_shownEntries.size()), [this](int index) { return makeExamCard(index); });
    m_stack->setCurrentIndex(1);
}

QWidget* AdmitCardScreen::makeExamCard(int index) {
    // The entry is copied, so the click handler keeps its title and address after a later filter
    // rebuilds m_shownEntries.
    const LinkEntry entry = m_shownEntries.at(index);
    auto* card = new Card;
    card->setObjectName(QStringLiteral("examCard"));
    card->setAccessibleName(entry.title);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(Card::padding, 12, Card::padding, 12);
    row->setSpacing(Card::padding);
    // The number is the position in the shown list plus one, so filtering renumbers: the third
    // card shown reads 3 wherever it sits in the full list.
    row->addWidget(new NumberBadge(index + 1, card), 0, Qt::AlignVCenter);
    auto* title = new Label(entry.title, Label::Role::Body, card);
    title->setObjectName(QStringLiteral("examTitle"));
    title->setWordWrap(true);
    row->addWidget(title, 1);
    connect(card, &Card::clicked, this, [this, entry] { navigateToWebView(entry.title, entry.url); });
    return card;
}

void AdmitCardScreen::navigateToWebView(const QString& title, const QString& url) {
    // A PDF opens only when a navigator is found; otherwise nothing happens for it.
    if (isPdfAddress(url)) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pushNew<PDFScreen>(url, title);
        return;
    }
    openAddressOrReport(this, url);
}
