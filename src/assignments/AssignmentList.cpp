/*
 * Turns the assignments page into link entries. parseAssignmentList walks every table row, takes
 * its first anchor, cleans the anchor text with cleanAssignmentTitle and keeps the href exactly as
 * written. resolveAssignmentUrl later resolves that href against assignmentsPageAddress.
 */
#include "AssignmentList.h"

#include "platform/Settings.h"

#include <QRegularExpression>

QList<LinkEntry> parseAssignmentList(const HtmlDocument& document) {
    QList<LinkEntry> entries;
    for (const HtmlElement& row : document.select(QStringLiteral("table tr"))) {
        const HtmlElement anchor = row.selectFirst(QStringLiteral("a"));
        LinkEntry entry;
        if (!anchor.isNull()) {
            entry.title = cleanAssignmentTitle(anchor.text());
            entry.url = anchor.attributeOr(QStringLiteral("href"));
        }
        // Header rows, rows without a link, and links whose text is only tags or white space all
        // end with an empty title and are dropped.
        if (!entry.title.isEmpty())
            entries.append(entry);
    }
    return entries;
}

QString cleanAssignmentTitle(const QString& text) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Unicode white space too: pages put no-break and other wide spaces between words.
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString title = text;
    // Tags go first, so white space left around a removed tag is still trimmed and folded below.
    title.remove(tags);
    title = title.trimmed();
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    title.replace(spaces, QStringLiteral(" "));
    return title;
}

QUrl resolveAssignmentUrl(const QUrl& pageAddress, const QString& href) {
    return pageAddress.resolved(QUrl(href));
}

QUrl assignmentsPageAddress() {
    return QUrl(Settings::address(QStringLiteral("university.webservices"), QStringLiteral("/assignments/")));
}
