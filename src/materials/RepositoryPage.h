#pragma once

#include "platform/Html.h"
#include "platform/HttpClient.h"
#include "platform/OffThread.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// The material repository's base address (scheme and host, no trailing slash).
QString repositoryBase();

// One GET of a repository page: no extra headers, redirects followed, no
// time-out of its own. `done` runs only while `context` lives.
void getWithClient(const QString& address, QObject* context, HttpClient::Done done);

// One HEAD request, redirects followed. `done` runs only while `context` lives.
void getClient(const QString& address, QObject* context, HttpClient::Done done);

// A repository answer read as a page: the document when the status is 200 and
// the body decodes, else `error` says why (`badStatusText` for another status).
struct RepositoryPage {
    bool loaded = false;
    bool unreachable = false; // no answer came (no connection, a time-out, a body refused by its limit)
    int status = 0;
    QString error;
    HtmlDocument document;
};
RepositoryPage readRepositoryPage(const HttpResponse& response, const QString& badStatusText);

// readRepositoryPage and then `select(document)` on a worker (readPageOffThread);
// a page given up as too slow arrives unloaded, its error saying so.
template <typename Select, typename Done>
void readRepositoryPageOffThread(HttpResponse response, const QString& badStatusText, QObject* context, Select select,
                                 Done done) {
    RepositoryPage givenUp;
    givenUp.error = pageTooSlowError();
    readPageOffThread(
        context,
        [response = std::move(response), badStatusText] { return readRepositoryPage(response, badStatusText); },
        std::move(select), std::move(done), std::move(givenUp));
}

// Every ".list-group-item-heading" in document order, through its first link:
// title trimmed, address = base + href as written (base alone without a link).
QList<LinkEntry> parseHeadingEntries(const HtmlDocument& document, const QString& base);

// The rows of "table.table" after the first, each through its first
// "td[headers="t2"] a" link, built like the heading entries.
QList<LinkEntry> parseTopicEntries(const HtmlDocument& document, const QString& base);

// A browse list comes a page at a time (20 rows), each page with a "next >" link ("next", a no-break space,
// ">"; written above and below the table) to the same list at the next offset. The address of that link,
// built as the entries' addresses are (an absolute href kept as it is, a query alone put after the page's
// address); empty when the page has none or when it leads off the repository's base.
QString nextPageAddress(const HtmlDocument& document, const QString& pageAddress, const QString& base);

// Every page of a topics list, read in order from `firstAddress` by following the next-page links: each
// address once, at most MaxPages pages.
struct TopicPages {
    static constexpr int MaxPages = 50;
    RepositoryPage first;     // the first page as read (its failure fails the list)
    QList<LinkEntry> entries; // the rows of every page read, in order
    int pagesRead = 0;
    // A later page that failed: what it said, and which page it was. The entries before it are kept.
    std::optional<RepositoryPage> laterFailure;
    QString laterAddress;
};
// `done` runs once, only while `context` lives. Pages are parsed off the UI thread.
void readTopicPages(const QString& firstAddress, const QString& base, const QString& badStatusText, QObject* context,
                    std::function<void(const TopicPages& pages)> done);

// The entries whose title contains `text`, both lower-cased; order kept.
QList<LinkEntry> filterEntries(const QList<LinkEntry>& entries, const QString& text);

// The two meta tags of a topic's page.
struct FileData {
    std::optional<QString> pdfUrl; // "citation_pdf_url"
    std::optional<QString> date;   // "citation_date"
};
FileData parseFileData(const HtmlDocument& document);
