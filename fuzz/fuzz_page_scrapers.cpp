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
    // A next-page link is followed only on the repository.
    const QString next = nextPageAddress(document, base + QStringLiteral("/handle/1/2?offset=20"), base);
    FUZZ_CHECK(next.isEmpty() || next.startsWith(base + QLatin1Char('/')) || next.startsWith(base + QLatin1Char('?')) ||
               next == base);
}

void scrapeAssignments(const HtmlDocument& document) {
    for (const LinkEntry& entry : parseAssignmentList(document)) {
        FUZZ_CHECK(!entry.title.isEmpty());
        resolveAssignmentUrl(QUrl(QStringLiteral("https://webservices.darnu.example/assignments")), entry.url);
    }
}

} // namespace

// The first byte chooses how the page arrives (which reader, which declared
// charset, which decoding rule), so each input is parsed once; the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned way = data[0];
    HttpResponse response;
    response.status = 200;
    response.body = fuzzBytes(data + 1, size - 1);
    if (way % 4 == 3) {
        scrapeAssignments(HtmlDocument::parse(response.body));
        return 0;
    }
    const QByteArray contentType =
        (way / 4) % 2 == 0 ? QByteArray("text/html; charset=utf-8") : QByteArray("text/html");
    response.headers = {{"Content-Type", contentType}};
    if (way % 4 == 2) {
        const RepositoryPage page = readRepositoryPage(response, QStringLiteral("bad status"));
        if (page.loaded)
            scrapeRepository(page.document);
        return 0;
    }
    const NoticePage page = readNoticePage(response, way % 4 == 0 ? BodyRule::Lenient : BodyRule::ByCharset);
    if (page.isLoaded())
        scrapeNotices(page.document);
    return 0;
}
