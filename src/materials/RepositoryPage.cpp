/*
 * Provides the fetching and scraping that the repository screens share. readRepositoryPage turns a
 * response into a RepositoryPage that is either loaded with a parsed document or carries an error.
 * The parse functions turn a document into LinkEntry lists prefixed with the repository base. For
 * paged topic lists, readTopicPages follows next-page links one request at a time, keeping its
 * progress in one shared TopicPagesRead until a stop rule ends the chain and done receives the
 * combined TopicPages.
 */
#include "RepositoryPage.h"

#include "platform/Settings.h"
#include "platform/TextFilter.h"

#include <QPointer>
#include <QSet>

#include <memory>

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
    // A transport error or no answer at all marks the page unreachable, which a topic screen shows
    // as the error view. A bad status below is a failure but not unreachable.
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
    // Every heading or row yields one entry, even without a link; then the title is empty and the
    // address is the bare base. Otherwise the address is base and href joined as plain strings.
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
    // Starts at 1, so the first matched row is never read.
    for (qsizetype i = 1; i < rows.size(); ++i)
        entries.append(entryFromLink(rows[i].selectFirst(QStringLiteral("td[headers=\"t2\"] a")), base));
    return entries;
}

namespace {

// `address` lies under the base address (not merely on a host whose name starts the same) and is a web address.
bool isOnBase(const QString& address, const QString& base) {
    if (base.isEmpty() || !address.startsWith(base))
        return false;
    const QStringView rest = QStringView(address).mid(base.size());
    if (!rest.isEmpty() && rest.front() != QLatin1Char('/') && rest.front() != QLatin1Char('?'))
        return false;
    // Strict parsing then rejects malformed addresses, and the scheme and host checks leave only
    // http and https addresses with a host.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

QString nextPageAddress(const HtmlDocument& document, const QString& pageAddress, const QString& base) {
    // Only the first link whose text reads "next >" counts; whatever that link resolves to, the
    // search ends there.
    for (const HtmlElement& link : document.select(QStringLiteral("a[href]"))) {
        // "next&nbsp;&gt;"; a plain space is taken too.
        if (link.text()
                .replace(QChar(0x00A0), QLatin1Char(' '))
                .simplified()
                .compare(QLatin1String("next >"), Qt::CaseInsensitive) != 0)
            continue;
        const QString href = link.attributeOr(QStringLiteral("href")).trimmed();
        QString address;
        if (href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            href.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            address = href;
        else if (href.startsWith(QLatin1Char('?')))
            address = pageAddress.left(pageAddress.indexOf(QLatin1Char('?'))) + href;
        else
            address = base + href;
        // Only the repository itself: a link elsewhere is never fetched.
        return isOnBase(address, base) ? address : QString();
    }
    return {};
}

namespace {

// One page of a topics list: its rows and where its next-page link leads.
struct TopicPage {
    QList<LinkEntry> entries;
    QString next;
};

// Shared by every callback of one read: the results gathered so far, the addresses already
// requested, and a QPointer context that becomes null if the context object is destroyed.
struct TopicPagesRead {
    QString base;
    QString badStatusText;
    QPointer<QObject> context;
    std::function<void(const TopicPages&)> done;
    TopicPages pages;
    QSet<QString> visited;
};

void readTopicPage(const std::shared_ptr<TopicPagesRead>& read, const QString& address) {
    // Marked before the request goes out, so a page that links back to any earlier page ends the
    // read instead of looping.
    read->visited.insert(address);
    getWithClient(address, read->context, [read, address](const HttpResponse& response) {
        const QString base = read->base;
        readRepositoryPageOffThread(
            response, read->badStatusText, read->context,
            [base, address](const HtmlDocument& document) {
                return TopicPage{parseTopicEntries(document, base), nextPageAddress(document, address, base)};
            },
            [read, address](const RepositoryPage& page, const TopicPage& topics) {
                TopicPages& pages = read->pages;
                // What the page said, without its parsed document: the rows are taken already.
                RepositoryPage outcome = page;
                outcome.document = HtmlDocument();
                // pagesRead is still zero only while the first page is handled, whether or not it
                // loaded.
                const bool first = pages.pagesRead == 0;
                if (first)
                    pages.first = outcome;
                if (!page.loaded) {
                    if (!first) {
                        pages.laterFailure = outcome;
                        pages.laterAddress = address;
                    }
                    read->done(pages);
                    return;
                }
                ++pages.pagesRead;
                pages.entries += topics.entries;
                // Stops at the last page, at a link back to a page already requested, or once
                // MaxPages pages have loaded; otherwise the next request starts from this
                // callback.
                if (topics.next.isEmpty() || read->visited.contains(topics.next) ||
                    pages.pagesRead >= TopicPages::MaxPages) {
                    read->done(pages);
                    return;
                }
                readTopicPage(read, topics.next);
            });
    });
}

} // namespace

void readTopicPages(const QString& firstAddress, const QString& base, const QString& badStatusText, QObject* context,
                    std::function<void(const TopicPages& pages)> done) {
    auto read = std::make_shared<TopicPagesRead>();
    read->base = base;
    read->badStatusText = badStatusText;
    read->context = context;
    read->done = std::move(done);
    readTopicPage(read, firstAddress);
}

QList<LinkEntry> filterEntries(const QList<LinkEntry>& entries, const QString& text) {
    const TextFilter filter(text);
    QList<LinkEntry> shown;
    for (const LinkEntry& entry : entries) {
        // Keeps the entries' order; which titles match is up to TextFilter.
        if (filter.matches(entry.title))
            shown.append(entry);
    }
    return shown;
}

FileData parseFileData(const HtmlDocument& document) {
    FileData data;
    // A missing meta tag leaves its field at its default.
    if (const HtmlElement pdf = document.selectFirst(QStringLiteral("meta[name=\"citation_pdf_url\"]")); !pdf.isNull())
        data.pdfUrl = pdf.attribute(QStringLiteral("content"));
    if (const HtmlElement date = document.selectFirst(QStringLiteral("meta[name=\"citation_date\"]")); !date.isNull())
        data.date = date.attribute(QStringLiteral("content"));
    return data;
}
