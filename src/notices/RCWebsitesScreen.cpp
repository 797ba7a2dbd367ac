/*
 * Lists the regional centres under a search field, on a stack of a spinner (0), the centre list
 * (1) and a network-error view. fetchRCData fills m_allCentres and the filtered m_shownCentres,
 * filterRCList refilters on each text change, and redraw rebuilds the rows lazily through
 * makeCentreCard. Expanding a card fetches that centre's details page unless they are already
 * known. Arriving details are stored on the shared RegionalCentre and the card is found again
 * through m_cards to refresh. m_expanded remembers which centres are open, so rebuilt cards keep
 * that state.
 */
#include "RCWebsitesScreen.h"

#include "NoticePage.h"
#include "RegionalCentreCard.h"
#include "notices/NoticesLog.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/CenteredSpinner.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyRows.h"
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

RCWebsitesScreen::RCWebsitesScreen(QWidget* parent)
    : Screen(parent)
    , m_search(new SearchField(QString(), QStringLiteral("centreSearchField")))
    , m_stack(new QStackedWidget)
    , m_list(new ScrollPage)
    , m_errorView(new NetworkErrorView) {
    setObjectName(QStringLiteral("rcWebsitesScreen"));
    auto* scaffold = new Scaffold(this, QStringLiteral("DARNU Regional Centers"));
    scaffold->addBar(buildSearchRow());
    scaffold->setBody(m_stack);
    scaffold->addBar(buildFootnote());
    m_stack->addWidget(new CenteredSpinner(m_stack));
    m_list->setObjectName(QStringLiteral("centreList"));
    // LazyRows builds rows into m_list's content layout, so it has to be made after m_list.
    m_rows = new LazyRows(m_list, m_list->contentLayout());
    keepReadableWidth(m_list, Tokens::readableWidth, Tokens::spacing);
    m_stack->addWidget(m_list);
    // The spinner and the list are reached by index (0 and 1); the error view is reached by
    // pointer.
    m_stack->addWidget(m_errorView);
    connect(m_errorView, &NetworkErrorView::retryRequested, this, &RCWebsitesScreen::fetchRCData);

    // Each change of the search text refilters and redraws at once.
    connect(m_search, &QLineEdit::textChanged, this, &RCWebsitesScreen::filterRCList);

    redraw();
    fetchRCData();
}

QWidget* RCWebsitesScreen::buildSearchRow() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Tokens::spacing, Tokens::spacing, Tokens::spacing, 0);
    m_search->setLabel(QStringLiteral("Search by name"));
    m_search->setAccessibleName(QStringLiteral("Search by name"));
    line->addWidget(m_search);
    return row;
}

QWidget* RCWebsitesScreen::buildFootnote() {
    auto* footnote =
        new Label(QStringLiteral("Follow DARNU websites for other information"), Label::Role::Caption, this);
    footnote->setObjectName(QStringLiteral("centreFootnote"));
    footnote->setItalic(true);
    footnote->setAlignment(Qt::AlignCenter);
    footnote->setContentsMargins(Tokens::spacing, 8, Tokens::spacing, 12);
    return footnote;
}

void RCWebsitesScreen::fetchRCData() {
    m_loading = true;
    // Clearing the failure lets redraw leave the error view while a Retry is loading.
    m_failed = false;
    redraw();
    const QUrl url = universityPage(QStringLiteral("/darnu/aboutdarnu/regional/website"));
    fetchNoticePage(url, BodyRule::ByCharset, this, parseRegionalCentres,
                    [this](const NoticePage& page, const RegionalCentreList& centres) {
                        if (!page.isLoaded()) {
                            // A spinner for ever would pass the failure off as work in progress.
                            qCWarning(lcNotices).noquote()
                                << QStringLiteral("Error fetching RC data: ") +
                                       (page.outcome == NoticePage::Outcome::BadStatus
                                            ? QStringLiteral("Exception: Failed to load RC data")
                                            : page.error);
                            m_loading = false;
                            m_failed = true;
                            redraw();
                            return;
                        }
                        m_allCentres = centres;
                        // Filtered with the current search text, so a search typed while loading
                        // still applies.
                        m_shownCentres = filterRegionalCentres(m_allCentres, m_searchText);
                        m_loading = false;
                        redraw();
                    });
}

void RCWebsitesScreen::fetchRCDetails(int position) {
    // Positions from indexOf come in as -1 when a centre is no longer shown; those, and any other
    // position out of range, do nothing.
    if (position < 0 || position >= m_shownCentres.size())
        return;
    std::shared_ptr<RegionalCentre> centre = m_shownCentres.at(position);
    // Details are fetched once per centre; an already known value is not asked for again.
    if (centre->details)
        return;
    // The callbacks hold a shared pointer to the centre, so it stays alive even if a new load
    // replaces the lists.
    HttpClient::shared().get(QUrl(centre->url), this, [this, centre](const HttpResponse& response) {
        readNoticePageOffThread(response, BodyRule::ByCharset, this, parseCentreDetails,
                                [this, centre](const NoticePage& page, std::optional<QString> details) {
                                    if (page.isUnreachable()) {
                                        // A spinner for ever would pass it off as work in progress.
                                        qCWarning(lcNotices).noquote()
                                            << QStringLiteral("Error fetching RC details: ") + page.error;
                                        // The card is looked up when the answer arrives, since a
                                        // redraw may have replaced it; with no card nothing is
                                        // shown.
                                        if (RegionalCentreCard* card = m_cards.value(centre.get()))
                                            card->showUnreachable();
                                        return;
                                    }
                                    // A page that answered but could not be read, or was given up
                                    // as too slow, is reported rather than shown on the card.
                                    if (page.outcome == NoticePage::Outcome::Failed) {
                                        reportUncaught(QStringLiteral("RCWebsitesScreen.fetchRCDetails"), page.error);
                                        return;
                                    }
                                    // With no details nothing is stored, so expanding the card
                                    // again fetches again.
                                    if (!details)
                                        return;
                                    centre->details = std::move(details);
                                    if (RegionalCentreCard* card = m_cards.value(centre.get()))
                                        card->refresh();
                                });
    });
}

void RCWebsitesScreen::filterRCList(const QString& text) {
    m_searchText = text;
    m_shownCentres = filterRegionalCentres(m_allCentres, text);
    redraw();
}

// The text is built from the centre and handed to the platform's share facility.
void RCWebsitesScreen::shareDetails(const RegionalCentre& centre) {
    Platform::share().shareText(regionalCentreShareText(centre));
}

void RCWebsitesScreen::redraw() {
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_failed) {
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    // Cleared before the rows are rebuilt, so m_cards maps centres only to cards made by this
    // redraw.
    m_cards.clear();
    m_rows->show(int(m_shownCentres.size()), [this](int position) { return makeCentreCard(position); });
    m_stack->setCurrentIndex(1);
}

QWidget* RCWebsitesScreen::makeCentreCard(int position) {
    const std::shared_ptr<RegionalCentre> centre = m_shownCentres.at(position);
    // The card opens expanded when its centre was expanded on an earlier card.
    auto* card = new RegionalCentreCard(centre, m_expanded.contains(centre.get()));
    m_cards.insert(centre.get(), card);
    // The raw pointer is the key in both m_cards and m_expanded; the shared pointer in
    // m_shownCentres keeps it valid while the centre is listed.
    const RegionalCentre* key = centre.get();
    connect(card, &RegionalCentreCard::expandedChanged, this, [this, key, card](bool expanded) {
        if (!expanded) {
            m_expanded.remove(key);
            return;
        }
        m_expanded.insert(key);
        // The shown list may have changed since the card was drawn: find it again.
        const qsizetype shownAt = m_shownCentres.indexOf(card->centre());
        fetchRCDetails(int(shownAt));
    });
    connect(card, &RegionalCentreCard::retryRequested, this,
            [this, card] { fetchRCDetails(int(m_shownCentres.indexOf(card->centre()))); });
    connect(card, &RegionalCentreCard::openWebsiteClicked, this,
            [this, centre] { openAddressOrReport(this, centre->url); });
    connect(card, &RegionalCentreCard::shareClicked, this, [this, centre] { shareDetails(*centre); });
    return card;
}
