/*
 * Turns an HTTP answer into a parsed page and pulls link entries out of the university's pages.
 * readNoticePage sorts an answer into Failed, BadStatus or Loaded, decoding the body by the given
 * rule before parsing it. The parse functions then read the parsed document by fixed CSS
 * selectors.
 */
#include "NoticePage.h"

#include "platform/HttpClient.h"
#include "platform/Settings.h"

NoticePage readNoticePage(const HttpResponse& response, BodyRule rule) {
    NoticePage page;
    page.status = response.status;
    // A transport error or a missing answer is Failed, with the error text or "No answer" when
    // that text is empty.
    if (!response.errorText.isEmpty() || !response.hasAnswer()) {
        page.outcome = NoticePage::Outcome::Failed;
        page.error = response.errorText.isEmpty() ? QStringLiteral("No answer") : response.errorText;
        return page;
    }
    // Every status other than 200 is BadStatus with no error text, including 304 and other 2xx
    // codes.
    if (response.status != 200) {
        page.outcome = NoticePage::Outcome::BadStatus;
        return page;
    }
    QString text;
    if (rule == BodyRule::Lenient) {
        text = decodeBodyLenient(response.body);
    } else {
        const QByteArray contentType = response.header("Content-Type").value_or(QByteArray());
        std::optional<QString> decoded = decodeBodyByCharset(response.body, contentType);
        if (!decoded) {
            page.outcome = NoticePage::Outcome::Failed;
            // The answer did come, so unusable keeps isUnreachable false for a body that fails to
            // decode.
            page.unusable = true;
            page.error = QStringLiteral("The page is not valid text in its declared charset (Content-Type: %1)")
                             .arg(QString::fromLatin1(contentType));
            return page;
        }
        text = std::move(*decoded);
    }
    page.outcome = NoticePage::Outcome::Loaded;
    page.document = HtmlDocument::parse(text);
    return page;
}

QUrl universityPage(const QString& path) {
    return QUrl(Settings::address(QStringLiteral("university.website"), path));
}

QList<LinkEntry> parseAlerts(const HtmlDocument& document, const QString& baseAddress) {
    QList<LinkEntry> entries;
    const HtmlElement box = document.selectFirst(QStringLiteral("#alerts"));
    // A page without an "#alerts" element gives an empty list, not a failure.
    if (box.isNull())
        return entries;
    for (const HtmlElement& item : box.select(QStringLiteral("li"))) {
        const HtmlElement anchor = item.selectFirst(QStringLiteral("a"));
        LinkEntry entry;
        QString address;
        // An "li" with no anchor still yields an entry, with an empty title and baseAddress as its
        // address.
        if (!anchor.isNull()) {
            entry.title = anchor.text().trimmed();
            address = anchor.attributeOr(QStringLiteral("href"));
        }
        // Case-sensitive on purpose: "HTTP://..." is joined like a relative link.
        entry.url = address.startsWith(QLatin1String("http")) ? address : baseAddress + address;
        entries.append(entry);
    }
    return entries;
}

QList<LinkEntry> parseAnchorEntries(const HtmlDocument& document, const QString& selector) {
    QList<LinkEntry> entries;
    for (const HtmlElement& anchor : document.select(selector))
        entries.append({anchor.text(), anchor.attributeOr(QStringLiteral("href"))});
    return entries;
}

QList<LinkEntry> parseDateSheetEntries(const HtmlDocument& document) {
    return parseAnchorEntries(document, QStringLiteral(".innercol2 ol li a"));
}

QList<LinkEntry> parseExamEntries(const HtmlDocument& document) {
    return parseAnchorEntries(document, QStringLiteral(".middleconten2column ul li a"));
}

QList<LinkEntry> parseMaterialStatusEntries(const HtmlDocument& document) {
    return parseAnchorEntries(document, QStringLiteral(".innercol2 ul li a"));
}
