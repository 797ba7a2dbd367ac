// Every page scraper: the university's notice pages, the regional-centre
// directory and centre pages, the material repository's pages and the
// assignments page, each read from an answer body as the screens read it.
#include "FuzzInput.h"
#include "assignments/AssignmentList.h"
#include "materials/RepositoryPage.h"
#include "notices/NoticePage.h"
#include "notices/RegionalCentre.h"
#include "platform/Address.h"
#include "platform/HttpClient.h"

namespace {

void scrapeNotices(const HtmlDocument& document) {
    for (const LinkEntry& entry : parseAlerts(document, QStringLiteral("https://www.darnu.example")))
        isPdfAddress(entry.url);
    parseDateSheetEntries(document);
    parseExamEntries(document);
    parseMaterialStatusEntries(document);
    const RegionalCentreList centres = parseRegionalCentres(document);
    for (const auto& centre : centres)
        FUZZ_CHECK(centre && centre->id > 0);
    filterRegionalCentres(centres, QStringLiteral("1"));
    if (const auto details = parseCentreDetails(document))
        formatDetails(*details);
}

void scrapeRepository(const HtmlDocument& document) {
    const QString base = QStringLiteral("https://repository.darnu.example");
    for (const LinkEntry& entry : parseHeadingEntries(document, base) + parseTopicEntries(document, base))
        FUZZ_CHECK(entry.url.startsWith(base));
    parseFileData(document);
}

void scrapeAssignments(const HtmlDocument& document) {
    for (const LinkEntry& entry : parseAssignmentList(document)) {
        FUZZ_CHECK(!entry.title.isEmpty());
        resolveAssignmentUrl(QUrl(QStringLiteral("https://webservices.darnu.example/assignments")), entry.url);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HttpResponse response;
    response.status = 200;
    response.body = fuzzBytes(data, size);
    // The declared charset decides how the bytes become text; try both kinds of answer.
    for (const QByteArray& contentType : {QByteArray("text/html; charset=utf-8"), QByteArray("text/html")}) {
        response.headers = {{"Content-Type", contentType}};
        for (const BodyRule rule : {BodyRule::Lenient, BodyRule::ByCharset}) {
            const NoticePage page = readNoticePage(response, rule);
            if (page.isLoaded())
                scrapeNotices(page.document);
        }
        const RepositoryPage page = readRepositoryPage(response, QStringLiteral("bad status"));
        if (page.loaded)
            scrapeRepository(page.document);
    }
    scrapeAssignments(HtmlDocument::parse(response.body));
    return 0;
}
