#include "RepositoryPage.h"

#include "platform/Settings.h"
#include "platform/TextFilter.h"

QString repositoryBase() {
    return Settings::value(QStringLiteral("university.material_repository"));
}

void getWithClient(const QString& address, QObject* context, HttpClient::Done done) {
    HttpClient::shared().get(QUrl(address), context, std::move(done));
}

void getClient(const QString& address, QObject* context, HttpClient::Done done) {
    HttpClient::shared().head(QUrl(address), context, std::move(done));
}

RepositoryPage readRepositoryPage(const HttpResponse& response, const QString& badStatusText) {
    RepositoryPage page;
    page.status = response.status;
    if (!response.hasAnswer() || !response.errorText.isEmpty()) {
        page.error = response.errorText.isEmpty() ? QStringLiteral("No answer") : response.errorText;
        page.unreachable = true;
        return page;
    }
    if (response.status != 200) {
        page.error = badStatusText;
        return page;
    }
    const QByteArray contentType = response.header("Content-Type").value_or(QByteArray());
    QString text;
    // Pages that name their charset are read in it; the rest are taken as UTF-8.
    if (contentType.toLower().contains("charset=")) {
        std::optional<QString> decoded = decodeBodyByCharset(response.body, contentType);
        if (!decoded) {
            page.error = QStringLiteral("The page is not valid text in its declared charset (Content-Type: %1)")
                             .arg(QString::fromLatin1(contentType));
            return page;
        }
        text = std::move(*decoded);
    } else {
        text = decodeBodyLenient(response.body);
    }
    page.document = HtmlDocument::parse(text);
    page.loaded = true;
    return page;
}

namespace {

LinkEntry entryFromLink(const HtmlElement& link, const QString& base) {
    if (link.isNull())
        return {QString(), base};
    return {link.text().trimmed(), base + link.attributeOr(QStringLiteral("href"))};
}

} // namespace

QList<LinkEntry> parseHeadingEntries(const HtmlDocument& document, const QString& base) {
    QList<LinkEntry> entries;
    for (const HtmlElement& heading : document.select(QStringLiteral(".list-group-item-heading")))
        entries.append(entryFromLink(heading.selectFirst(QStringLiteral("a")), base));
    return entries;
}

QList<LinkEntry> parseTopicEntries(const HtmlDocument& document, const QString& base) {
    QList<LinkEntry> entries;
    const QList<HtmlElement> rows = document.select(QStringLiteral("table.table tr"));
    for (qsizetype i = 1; i < rows.size(); ++i)
        entries.append(entryFromLink(rows[i].selectFirst(QStringLiteral("td[headers=\"t2\"] a")), base));
    return entries;
}

QList<LinkEntry> filterEntries(const QList<LinkEntry>& entries, const QString& text) {
    const TextFilter filter(text);
    QList<LinkEntry> shown;
    for (const LinkEntry& entry : entries) {
        if (filter.matches(entry.title))
            shown.append(entry);
    }
    return shown;
}

FileData parseFileData(const HtmlDocument& document) {
    FileData data;
    if (const HtmlElement pdf = document.selectFirst(QStringLiteral("meta[name=\"citation_pdf_url\"]")); !pdf.isNull())
        data.pdfUrl = pdf.attribute(QStringLiteral("content"));
    if (const HtmlElement date = document.selectFirst(QStringLiteral("meta[name=\"citation_date\"]")); !date.isNull())
        data.date = date.attribute(QStringLiteral("content"));
    return data;
}
