/*
 * Turns the directory page and a centre's own page into records and text, and filters and shares
 * those records. parseRegionalCentres makes the shared records, and parseCentreDetails produces
 * the text that goes into a record's details through formatDetails. filterRegionalCentres picks
 * from the same records by appending their shared pointers. regionalCentreShareText reads one
 * record, with its details if they were read.
 */
#include "RegionalCentre.h"

#include "platform/TextFilter.h"

#include <QStringList>

RegionalCentreList parseRegionalCentres(const HtmlDocument& document) {
    RegionalCentreList centres;
    const HtmlElement table = document.selectFirst(QStringLiteral(".Regional-table"));
    if (table.isNull())
        return centres;
    // Counted before any cell is looked at, so a row with no anchor still uses up a number and the
    // ids of centres can skip values.
    int row = 0;
    for (const HtmlElement& tr : table.select(QStringLiteral("tr"))) {
        ++row;
        for (const HtmlElement& cell : tr.select(QStringLiteral("td"))) {
            const HtmlElement anchor = cell.selectFirst(QStringLiteral("a"));
            if (anchor.isNull())
                continue;
            auto centre = std::make_shared<RegionalCentre>();
            centre->id = row;
            centre->title = anchor.text();
            centre->url = anchor.attributeOr(QStringLiteral("href"));
            centres.append(centre);
        }
    }
    return centres;
}

std::optional<QString> parseCentreDetails(const HtmlDocument& document) {
    const HtmlElement element = document.selectFirst(QStringLiteral(".calender.martop7px.mar7px.P_text"));
    if (element.isNull())
        return std::nullopt;
    return formatDetails(element.text());
}

QString formatDetails(const QString& raw) {
    QStringList blocks;
    // Example: "Phone : 123\n\nHours: 9:30" gives "Phone:\n123\n\nHours:\n9:30". The blank line is
    // dropped and only the first colon splits. The join's newline after each block's own newline
    // leaves an empty line between blocks.
    for (const QString& line : raw.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            blocks.append(line + QLatin1Char('\n'));
            continue;
        }
        blocks.append(line.left(colon).trimmed() + QStringLiteral(":\n") + line.mid(colon + 1).trimmed() +
                      QLatin1Char('\n'));
    }
    return blocks.join(QLatin1Char('\n')).trimmed();
}

RegionalCentreList filterRegionalCentres(const RegionalCentreList& centres, const QString& text) {
    if (text.isEmpty())
        return centres;
    const TextFilter filter(text);
    RegionalCentreList shown;
    for (const auto& centre : centres) {
        // The id is matched as a plain substring of its decimal form, so typing "2" keeps rows 2,
        // 12 and 20 whatever their titles.
        if (filter.matches(centre->title) || QString::number(centre->id).contains(text))
            shown.append(centre);
    }
    return shown;
}

QString regionalCentreShareText(const RegionalCentre& centre) {
    return centre.title + QStringLiteral("\n\n") + centre.details.value_or(QStringLiteral("No details available")) +
           QStringLiteral("\n\nWebsite: ") + centre.url;
}
