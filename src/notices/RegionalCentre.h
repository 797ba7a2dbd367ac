#pragma once

#include "platform/Html.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// One centre of the regional-centre directory.
struct RegionalCentre {
    int id = 0;                     // 1-based number of the directory row it came from; centres of one row share it
    QString title;                  // the anchor's text, unchanged
    QString url;                    // the anchor's href as written; empty when it has none
    std::optional<QString> details; // formatted contact details, once the centre's page was read
};

// Shared so the full list and the filtered list hold the same records: details
// read through one are seen through the other.
using RegionalCentreList = QList<std::shared_ptr<RegionalCentre>>;

// The first ".Regional-table": every "tr" is numbered (heading rows too), and every
// "td" holding an anchor gives one centre. No table: no centres.
RegionalCentreList parseRegionalCentres(const HtmlDocument& document);

// The formatted text of the first ".calender.martop7px.mar7px.P_text" element; none when absent.
std::optional<QString> parseCentreDetails(const HtmlDocument& document);

// Makes the raw contact text readable: blank lines dropped, "Label: value" split
// over two lines, blocks separated by an empty line.
QString formatDetails(const QString& raw);

// Centres whose lower-cased title contains the lower-cased text, or whose id in
// decimal contains the text as typed; all of them for an empty text.
RegionalCentreList filterRegionalCentres(const RegionalCentreList& centres, const QString& text);

// The text handed to the share facility for a centre.
QString regionalCentreShareText(const RegionalCentre& centre);
