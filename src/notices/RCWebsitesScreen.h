#pragma once

#include "RegionalCentre.h"
#include "platform/ui/Screen.h"

#include <QHash>
#include <QSet>
#include <QString>

class LazyRows;
class NetworkErrorView;
class QStackedWidget;
class RegionalCentreCard;
class ScrollPage;
class SearchField;

// The university's regional centres from the directory table, searchable by
// name or row number; an expanded centre shows its contact details, read
// from its own page once.
class RCWebsitesScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RCWebsitesScreen)
public:
    explicit RCWebsitesScreen(QWidget* parent = nullptr);

    void fetchRCData();
    // Reads the details of the centre at `position` of the shown list, unless it has them.
    void fetchRCDetails(int position);
    static QString formatDetails(const QString& raw) { return ::formatDetails(raw); }

    bool isLoading() const { return m_loading; }
    const RegionalCentreList& allCentres() const { return m_allCentres; }
    const RegionalCentreList& shownCentres() const { return m_shownCentres; }
    SearchField* searchField() const { return m_search; }
    LazyRows* rows() const { return m_rows; }

private:
    QWidget* buildSearchRow();
    QWidget* buildFootnote();
    void filterRCList(const QString& text);
    void shareDetails(const RegionalCentre& centre);
    void redraw();
    QWidget* makeCentreCard(int position);

    bool m_loading = true;
    RegionalCentreList m_allCentres;
    RegionalCentreList m_shownCentres;
    QString m_searchText;
    QSet<const RegionalCentre*> m_expanded;
    QHash<const RegionalCentre*, RegionalCentreCard*> m_cards;
    SearchField* m_search;
    QStackedWidget* m_stack;
    ScrollPage* m_list;
    LazyRows* m_rows;
    NetworkErrorView* m_errorView;
    bool m_failed = false; // the directory did not come: the network-error view with Retry
};
