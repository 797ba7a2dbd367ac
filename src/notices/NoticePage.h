#pragma once

#include "platform/Html.h"
#include "platform/HttpClient.h"
#include "platform/OffThread.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// How the bytes of a scraped page become text.
enum class BodyRule {
    Lenient,  // UTF-8 whatever the server declares, bad bytes become U+FFFD (never fails)
    ByCharset // the declared charset (UTF-8, Latin-1, US-ASCII), Latin-1 otherwise; bad bytes fail
};

// The outcome of fetching one page of the university's web site.
struct NoticePage {
    enum class Outcome {
        Loaded,    // status 200 and the body decoded: `document` holds the page
        BadStatus, // the server answered with another status (`status`)
        Failed     // no answer, or a body that is not valid for its charset (`error` says why)
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    QString error;
    // Failed although an answer came: its bytes are not valid text in their charset, or reading it took too long.
    bool unusable = false;
    HtmlDocument document;

    bool isLoaded() const { return outcome == Outcome::Loaded; }
    // Failed for want of an answer (no connection, a time-out, a body refused by its limit), as opposed
    // to a page that came and could not be read.
    bool isUnreachable() const { return outcome == Outcome::Failed && !unusable; }
};

// Turns an answer into a parsed page; only status 200 counts as success.
NoticePage readNoticePage(const HttpResponse& response, BodyRule rule);

// readNoticePage and then `select(document)` on a worker (readPageOffThread);
// a page given up as too slow arrives as a Failed page saying so.
template <typename Select, typename Done>
void readNoticePageOffThread(HttpResponse response, BodyRule rule, QObject* context, Select select, Done done) {
    NoticePage givenUp;
    givenUp.error = pageTooSlowError();
    givenUp.unusable = true;
    readPageOffThread(
        context, [response = std::move(response), rule] { return readNoticePage(response, rule); }, std::move(select),
        std::move(done), std::move(givenUp));
}

// One GET with no extra headers, then readNoticePageOffThread. Nothing runs once
// `context` is gone, so a page that arrives after its screen closed changes nothing.
template <typename Select, typename Done>
void fetchNoticePage(const QUrl& url, BodyRule rule, QObject* context, Select select, Done done) {
    HttpClient::shared().get(url, context, [rule, context, select, done](const HttpResponse& response) {
        readNoticePageOffThread(response, rule, context, select, done);
    });
}

// The address of a page of the university web site: the base address and a path, joined as they stand.
QUrl universityPage(const QString& path);

// Item rule (alerts): the first anchor inside each "li" of the first "#alerts"
// element. Title trimmed; an address that does not start with "http" gets
// `baseAddress` put in front of it, with no "/" added.
QList<LinkEntry> parseAlerts(const HtmlDocument& document, const QString& baseAddress);

// Anchor rule: every anchor the selector picks, title unchanged, href as written.
QList<LinkEntry> parseAnchorEntries(const HtmlDocument& document, const QString& selector);
// The anchor rule on each page that uses it.
QList<LinkEntry> parseDateSheetEntries(const HtmlDocument& document);      // ".innercol2 ol li a"
QList<LinkEntry> parseExamEntries(const HtmlDocument& document);           // ".middleconten2column ul li a"
QList<LinkEntry> parseMaterialStatusEntries(const HtmlDocument& document); // ".innercol2 ul li a"
