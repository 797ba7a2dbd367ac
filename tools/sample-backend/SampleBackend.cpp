/*
 * Runs a local cpp-httplib server on the loopback interface that stands in for every remote
 * service the app talks to: university pages and portals, a material repository, an asset store
 * and course catalogue, a house-ads feed, a Cloud Storage v0 object API, a small Firestore subset,
 * anonymous Firebase Auth sign-in, and relays for model and Telegram requests. The constructor
 * makes fresh secrets, seeds the in-memory object store and registers the route groups in order,
 * with the university catch-all last so it cannot shadow the others. bind() fixes the port and
 * seeds the feed posts only when it succeeds; run() then serves, and settingsIni() writes the
 * addresses the app should use. Objects, posts, reports, issued tokens, the Telegram log and the
 * PDF cache are shared by all handlers and guarded by the one m_mutex. Callers are identified from
 * the Authorization header, and administratorUid() decides who may upload pictures and write
 * posts.
 */
#include "SampleBackend.h"

#include "SampleContent.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

// Builds the string one character at a time, each drawn uniformly from alphabet by the system
// generator; bounded(n) returns 0..n-1, so alphabet must hold at least one character, as the 62
// letters and digits passed by randomToken do.
std::string randomText(int length, const char* alphabet) {
    const std::string letters(alphabet);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += letters[QRandomGenerator::system()->bounded(static_cast<int>(letters.size()))];
    return text;
}

// Source of every secret and identifier made here: the chat password, the Firebase API key, object
// download tokens, anonymous uids, refresh tokens and token nonces.
std::string randomToken(int length) {
    return randomText(length, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

// Milliseconds followed by three literal zeros, for example 2024-06-15T08:05:03.042000Z; the fixed
// width keeps text order equal to time order, which the feed query's sort depends on.
std::string rfc3339(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z")).toStdString();
}

std::string now() {
    return rfc3339(QDateTime::currentDateTimeUtc());
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Checking the sizes first keeps text.size() - tail.size() from wrapping around when tail is
// longer.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Empty segments are dropped, so "/a//b/" and "a/b" both give {"a", "b"}; the repository routes
// and the Firestore name check both count the segments this returns.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream stream(path);
    std::string part;
    while (std::getline(stream, part, '/'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The last path segment with dashes and underscores as spaces, for titles of made-up documents.
std::string titleFromPath(const std::string& path) {
    // Example: "/university/notices/Sample-Fee-Refund.pdf" gives "Sample Fee Refund"; an empty or
    // all-slash path gives "Sample page".
    const std::vector<std::string> parts = splitPath(path);
    std::string name = parts.empty() ? std::string("Sample page") : parts.back();
    const auto dot = name.rfind('.');
    // dot > 0 keeps a name that starts with its only dot, such as ".pdf", whole instead of cutting
    // it to nothing.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::replace(name.begin(), name.end(), '-', ' ');
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

void sendHtml(httplib::Response& res, const std::string& html) {
    // The status is left as the response already has it, so a handler that set 404 before calling
    // this keeps it.
    res.set_content(html, "text/html; charset=utf-8");
}

void sendJson(httplib::Response& res, const Json& json, int status = 200) {
    res.status = status;
    res.set_content(json.dump(), "application/json; charset=utf-8");
}

// The envelope every Google API answers a failure with.
void googleError(httplib::Response& res, int code, const std::string& status, const std::string& message) {
    // code serves both as the HTTP status and inside the body, so a client reading either sees the
    // same number.
    sendJson(res, Json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}, code);
}

std::string anchor(const std::string& href, const std::string& text) {
    // Both the address and the visible text are HTML-escaped, so repository titles and request
    // paths cannot break the markup.
    return "<a href=\"" + SampleContent::escapeHtml(href) + "\">" + SampleContent::escapeHtml(text) + "</a>";
}

// A block's units as the repository lists them: 20 rows a page, a "next >" link to the next offset above and
// below the table.
std::string topicsTable(const std::string& path, const std::vector<RepoNode>& units, int offset) {
    constexpr int perPage = 20;
    const int count = static_cast<int>(units.size());
    // Out-of-range offsets are pulled back into the list: a negative one, or a non-number that
    // atoi read as 0, starts at the first unit, and one past the end shows only the last unit; for
    // an empty block max(0, -1) makes the range 0..0.
    offset = std::clamp(offset, 0, std::max(0, count - 1));
    // Swaps the leading "/programme" for "/topic", so "/programme/p/s/c/b" becomes
    // "/topic/p/s/c/b"; path must begin with "/programme", as the repository route builds it.
    const std::string topicPath = "/topic" + path.substr(std::string("/programme").size());
    std::string next;
    // The next link appears only if units remain after this page. Example with 45 units: offset 20
    // shows rows 20 to 39 and links to offset 40; offset 40 shows rows 40 to 44 and has no link.
    if (offset + perPage < count)
        next = "<p class=\"pull-right\"><a href=\"" + path + "?offset=" + std::to_string(offset + perPage) +
               "\">next&nbsp;&gt;</a></p>";
    std::string table =
        next + "<table class=\"table\"><tr><th headers=\"t1\">Issue date</th><th headers=\"t2\">Title</th></tr>";
    // Every row carries the same fixed issue date.
    for (int i = offset; i < std::min(count, offset + perPage); ++i)
        table += "<tr><td headers=\"t1\">15-Jun-2024</td><td headers=\"t2\">" +
                 anchor(topicPath + "/" + units[static_cast<size_t>(i)].id, units[static_cast<size_t>(i)].title) +
                 "</td></tr>";
    return table + "</table>" + next;
}

std::vector<std::string> genericParagraphs(const std::string& title) {
    // The title is placed in the text unescaped; SampleContent::pdf receives it as plain text, not
    // HTML.
    return {"This is a sample document named \"" + title +
                "\". The Tavrin sample backend made it up so that the "
                "app can be tried without a network connection.",
            "Nothing in it is an official notice, date, rule or study material of the university.",
            "Lorem-free filler: distance learning lets students study at their own pace, with study centres for "
            "counselling, assignments for continuous evaluation and term-end examinations twice a year."};
}

const RepoNode* child(const std::vector<RepoNode>& nodes, const std::string& id) {
    // Linear search returning the first node with a matching id, or nullptr when none matches; the
    // pointer refers into nodes, so it stays usable only while that vector does.
    for (const RepoNode& node : nodes)
        if (node.id == id)
            return &node;
    return nullptr;
}

// Telegram answers as the Bot API does: {"ok":true,"result":...} or {"ok":false,...}.
void telegramError(httplib::Response& res, int code, const std::string& description) {
    // code is both the HTTP status and error_code, as in the success envelope's counterpart built
    // by the Telegram relay.
    sendJson(res, Json{{"ok", false}, {"error_code", code}, {"description", description}}, code);
}

} // namespace

std::string SampleBackend::keyFileValues() const {
    // Only the chat password, followed by a newline: the same value keys.env carries after
    // "ENCRYPTION_PASSWORD=", without the key name.
    return m_chatPassword + "\n";
}

SampleBackend::SampleBackend(Options options)
    : m_options(std::move(options))
    , m_chatPassword("sample-chat-" + randomToken(24))
    , m_firebaseApiKey("sample-firebase-" + randomToken(20)) {
    // The value the app reads at start-up; it is made anew on every start. Only --write-secrets writes it, for
    // the tour's leak check. The Gemini key and the Telegram bot stay with the relay, which this backend stands in
    // for: the key file no longer carries them.
    const std::string keys = "ENCRYPTION_PASSWORD=" + m_chatPassword + "\n";
    // Each seeded object gets its own random download token, which the storage GET compares
    // against any token in the request.
    m_objects["data/keys.env"] = {"text/plain", keys, randomToken(32)};
    m_objects["data/training.txt"] = {"text/plain", SampleContent::trainingText(), randomToken(32)};
    // seedPosts reads this entry through m_objects.at to build the pictured post's image address,
    // so the key must stay in step with it.
    m_objects["updates/sample-campus.png"] = {"image/png", SampleContent::postPicturePng(), randomToken(32)};

    // Bodies up to 16 MiB reach the handlers; the picture upload route applies its own 10 MiB
    // limit below that, answering with the service's 403 rather than the server's own rejection.
    m_server.set_payload_max_length(size_t{16} * 1024 * 1024);
    // httplib tries a method's routes in the order they were registered and the first match
    // answers, so the specific groups go before the university group and its catch-all.
    addIndexRoutes();
    addRepositoryRoutes();
    addAssetRoutes();
    addAdRoutes();
    addStorageRoutes();
    addFirestoreRoutes();
    addAuthRoutes();
    addModelRoutes();
    addTelegramRoutes();
    // Last: its catch-all pages must not hide the routes above.
    addUniversityRoutes();
}

bool SampleBackend::bind() {
    // Port 0 means any free port; bind_to_any_port reports failure with a value of 0 or less, and
    // the port it chose is kept for baseUrl().
    if (m_options.port == 0) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
    } else {
        if (!m_server.bind_to_port("127.0.0.1", m_options.port))
            return false;
        m_port = m_options.port;
    }
    // Seeding happens only after a successful bind, so the post addresses are built once the port
    // is known.
    seedPosts();
    return true;
}

std::string SampleBackend::baseUrl() const {
    // Reads m_port, so the address is meaningful only after bind() has succeeded.
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void SampleBackend::run() {
    // Blocks while the server runs; it relies on bind() having already opened the socket.
    m_server.listen_after_bind();
}

std::string SampleBackend::settingsIni() const {
    // With an emulator configured, sign-in goes to it, with the real service host names as path
    // segments: emulator address E gives E/identitytoolkit.googleapis.com/v1 and
    // E/securetoken.googleapis.com/v1; without one, both point at this backend's own auth routes.
    const std::string auth = m_options.authEmulator.empty()
                                 ? url("/identitytoolkit/v1")
                                 : m_options.authEmulator + "/identitytoolkit.googleapis.com/v1";
    const std::string token = m_options.authEmulator.empty()
                                  ? url("/securetoken/v1")
                                  : m_options.authEmulator + "/securetoken.googleapis.com/v1";
    std::ostringstream ini;
    // Writes each key as key="value" on its own line; values are written as they are.
    auto entry = [&ini](const std::string& key, const std::string& value) { ini << key << "=\"" << value << "\"\n"; };
    ini << "; Written by tavrin-sample-backend: every address points at the sample backend on\n"
        << "; " << baseUrl() << ". Valid only while that process runs.\n\n[university]\n";
    entry("website", url("/university"));
    entry("webservices", url("/webservices"));
    entry("exam_portal", url("/exam"));
    entry("admission_portal", url("/admission"));
    entry("gradecard", url("/gradecard"));
    entry("student_management", url("/sms"));
    entry("material_repository", url("/repository"));
    ini << "\n[codehost]\n";
    entry("asset_store", url("/codehost"));
    entry("course_catalogue", url("/codehost/Books-Courses.json"));
    ini << "\n[product]\n";
    entry("website", url("/product"));
    entry("store_page", url("/product/store"));
    entry("maker_store_page", url("/product/maker-store"));
    entry("maker_website", url("/product/maker"));
    entry("community_group", url("/product/community"));
    ini << "\n[services]\n";
    entry("gemini_relay", url("/relay/gemini"));
    entry("telegram_relay", url("/relay/telegram"));
    entry("connectivity_probe", url("/probe"));
    ini << "\n[ads]\n";
    entry("feed", url("/ads/feed.json"));
    // These unit names match the unit fields of the ads in /ads/feed.json.
    entry("banner_unit", "sample-banner");
    entry("interstitial_unit", "sample-interstitial");
    ini << "\n[firebase]\n";
    entry("api_key", m_firebaseApiKey);
    entry("app_id", "1:000000000000:web:sample");
    entry("messaging_sender_id", "000000000000");
    // The storage routes compare the bucket in the request path against Bucket, and the Firestore
    // routes compare the project against ProjectId, so these entries and the routes agree.
    entry("project_id", ProjectId);
    entry("storage_bucket", Bucket);
    entry("auth_domain", std::string(ProjectId) + ".firebaseapp.example");
    entry("measurement_id", "G-SAMPLE");
    entry("auth_endpoint", auth);
    entry("token_endpoint", token);
    entry("firestore_endpoint", url("/firestore/v1"));
    entry("storage_endpoint", url("/storage/v0"));
    return ini.str();
}

const std::string& SampleBackend::cachedPdf(const std::string& key, const std::string& title,
                                            const std::vector<std::string>& paragraphs) {
    // The mutex covers the lookup and the first build, so two requests for the same key cannot
    // build it twice.
    const std::lock_guard lock(m_mutex);
    auto it = m_pdfs.find(key);
    if (it == m_pdfs.end())
        it = m_pdfs.emplace(key, SampleContent::pdf(title, paragraphs)).first;
    return it->second;
}

std::string SampleBackend::objectDownloadUrl(const std::string& path, const std::string& token) const {
    // The whole object path is percent-encoded, slashes included, so "updates/sample-campus.png"
    // becomes "updates%2Fsample-campus.png": one segment, which the storage GET decodes back into
    // the object name.
    return url("/storage/v0/b/" + std::string(Bucket) + "/o/" +
               QUrl::toPercentEncoding(QString::fromStdString(path)).toStdString()) +
           "?alt=media&token=" + token;
}

// ---------------------------------------------------------------------------------------------
// Index and sample pages of the backend itself

void SampleBackend::addIndexRoutes() {
    m_server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        sendHtml(res, SampleContent::page(
                          "Tavrin sample backend",
                          "<p>Stand-ins for every service the app talks to, with sample content only.</p><ul>"
                          "<li>" +
                              anchor(url("/university"), "University home page") +
                              "</li>"
                              "<li>" +
                              anchor(url("/repository/programme/bca"), "Material repository") +
                              "</li>"
                              "<li>" +
                              anchor(url("/codehost/Books-Courses.json"), "Course catalogue") +
                              "</li>"
                              "<li>" +
                              anchor(url("/ads/feed.json"), "Sample ad feed") +
                              "</li>"
                              "<li>" +
                              anchor(url("/telegram/"), "Requests received by the Telegram stand-in") +
                              "</li>"
                              "<li>" +
                              anchor(url("/firestore/reported"), "Reported posts") + "</li></ul>"));
    });
    // The sign-in screen's connectivity probe.
    m_server.Get("/probe",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
}

// ---------------------------------------------------------------------------------------------
// University web site, web services and portals

void SampleBackend::addUniversityRoutes() {
    addNoticeRoutes();
    addRegionalCentreRoutes();
    addStudyServiceRoutes();
    addStandInPageRoutes();
}

// The notice pages: alerts on the home page, admit cards, date sheets and material dispatch status.
void SampleBackend::addNoticeRoutes() {
    // The trailing "/?" lets the home page answer both with and without a final slash.
    m_server.Get("/university/?", [this](const httplib::Request&, httplib::Response& res) {
        // Two of the alerts are full addresses built with url(); the other three are bare
        // root-relative paths, so both kinds of link are on the page.
        const std::string alerts =
            "<div id=\"alerts\"><ul>"
            "<li>" +
            anchor(url("/university/notices/Sample-Admission-Notice.pdf"),
                   "Sample notice: admissions open for the July session") +
            " <span>New</span></li>"
            "<li>" +
            anchor("/notices/Sample-Exam-Form-Notice.pdf", "Sample notice: examination form last date") +
            "</li>"
            "<li>" +
            anchor("/darnu/news/sample-convocation", "Sample notice: convocation ceremony") +
            "</li>"
            "<li>" +
            anchor(url("/university/darnu/news/sample-results"), "Sample notice: results of the December "
                                                                 "examination") +
            "</li>"
            "<li>" +
            anchor("/notices/Sample-Fee-Refund.pdf", "Sample notice: fee refund rules") +
            "</li>"
            "</ul></div>";
        sendHtml(res, SampleContent::page("DARNU home page", "<h3>Alerts</h3>" + alerts));
    });
    m_server.Get("/university/darnu/studentzone/results/6", [this](const httplib::Request&, httplib::Response& res) {
        std::string items;
        for (const char* session : {"June 2025", "December 2024", "June 2024"})
            items += "<li>" +
                     anchor(url("/university/hallticket/Sample-Admit-Card-" +
                                std::string(session).replace(std::string(session).find(' '), 1, "-") + ".pdf"),
                            std::string("Sample admit card for the ") + session + " term-end examination") +
                     "</li>";
        items += "<li>" +
                 anchor(url("/university/darnu/hallticket/sample-practicals"),
                        "Sample admit card for practical examinations") +
                 "</li>";
        sendHtml(res, SampleContent::page("Admit cards", "<div class=\"middleconten2column\"><h2>Hall Ticket / Admit "
                                                         "Card</h2><ul>" +
                                                             items + "</ul></div>"));
    });
    m_server.Get("/university/darnu/aboutdarnu/division/sed/datesheet", [this](const httplib::Request&,
                                                                               httplib::Response& res) {
        std::string items;
        // The sessions already carry dashes for the file names; titleFromPath turns "June-2025"
        // back into "June 2025" for the link text.
        for (const char* session : {"June-2025", "December-2024", "June-2024"})
            items += "<li>" +
                     anchor(url("/university/datesheets/Sample-Datesheet-" + std::string(session) + ".pdf"),
                            "Sample date sheet for the " + titleFromPath(session) + " examination") +
                     "</li>";
        sendHtml(res, SampleContent::page("Date sheets",
                                          "<div class=\"innercol2\"><h3>Date Sheet</h3><ol>" + items + "</ol></div>"));
    });
    m_server.Get("/university/darnu/aboutdarnu/division/mpdd/materials", [this](const httplib::Request&,
                                                                                httplib::Response& res) {
        std::string items;
        for (const char* month : {"January", "February", "March", "April", "May", "June"})
            items += "<li>" +
                     anchor(url("/university/materials/Sample-Dispatch-" + std::string(month) + "-2025.pdf"),
                            std::string(month) + " 2025 (sample)") +
                     "</li>";
        sendHtml(res,
                 SampleContent::page("Material dispatch status", "<div class=\"innercol2\"><h3>Study Material Dispatch "
                                                                 "Status</h3><ul>" +
                                                                     items + "</ul></div>"));
    });
}

void SampleBackend::addRegionalCentreRoutes() {
    // Static, so both handlers share one list; the centre handler uses it without a capture
    // because function-local statics need none.
    static const std::vector<std::pair<std::string, std::string>> centres = {
        {"north", "Sample Regional Centre North"}, {"south", "Sample Regional Centre South"},
        {"east", "Sample Regional Centre East"},   {"west", "Sample Regional Centre West"},
        {"hills", "Sample Regional Centre Hills"},
    };
    m_server.Get("/university/darnu/aboutdarnu/regional/website", [this](const httplib::Request&,
                                                                         httplib::Response& res) {
        std::string rows = "<tr><th>Regional Centres</th><th>Regional Centres</th></tr>";
        // Two centres a row; with five centres the rows hold 2, 2 and 1 cells, since the inner
        // loop stops at the end of the list.
        for (size_t i = 0; i < centres.size(); i += 2) {
            rows += "<tr>";
            for (size_t j = i; j < std::min(i + 2, centres.size()); ++j)
                rows += "<td>" + anchor(url("/university/rc/" + centres[j].first), centres[j].second) + "</td>";
            rows += "</tr>";
        }
        sendHtml(res,
                 SampleContent::page("Regional centres", "<table class=\"table Regional-table\">" + rows + "</table>"));
    });
    // Only lowercase letters match, so any other id falls through to the university catch-all and
    // only unknown lowercase ids get this 404.
    m_server.Get("/university/rc/([a-z]+)", [](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        const auto found = std::find_if(centres.begin(), centres.end(), [&id](const auto& c) { return c.first == id; });
        if (found == centres.end()) {
            res.status = 404;
            sendHtml(res, SampleContent::page("Not found", "<p>No such sample centre.</p>"));
            return;
        }
        // The last digit of the phone number is the centre's place in the list: "north" gives
        // 000-0000-0000 and "hills" gives 000-0000-0004. The whole text is escaped once and kept
        // in a div with its line breaks.
        const std::string details = "\n  Address : 1 Sample Street, " + titleFromPath(id) +
                                    " Town\n  Phone: 000-0000-000" + std::to_string(found - centres.begin()) +
                                    "\n  Email: rc-" + id +
                                    "@sample.invalid\n\n  Office hours: 9:30 AM to 5:30 PM, "
                                    "Monday to Friday\n  This is a sample centre page.\n";
        sendHtml(res, SampleContent::page(found->second, "<div class=\"calender martop7px mar7px P_text\">" +
                                                             SampleContent::escapeHtml(details) + "</div>"));
    });
}

// Assignments and previous years' question papers.
void SampleBackend::addStudyServiceRoutes() {
    m_server.Get("/webservices/assignments/?", [this](const httplib::Request&, httplib::Response& res) {
        std::string rows = "<tr><th>Programme</th><th>Assignments</th></tr>";
        // The programme links are relative to the listing page, while the guidelines link is a
        // full address.
        const std::vector<std::pair<std::string, std::string>> programmes = {
            {"bca/", "BCA assignments (sample)"},
            {"mca/", "MCA assignments (sample)"},
            {"ba/", "BA assignments (sample)"},
            {url("/webservices/assignments/Sample-Common-Guidelines.pdf"), "Assignment guidelines (sample)"},
        };
        for (const auto& [href, title] : programmes)
            rows += "<tr><td>" + title.substr(0, title.find(' ')) + "</td><td>" + anchor(href, title) + "</td></tr>";
        sendHtml(res, SampleContent::page("Assignments", "<table class=\"assignments\">" + rows + "</table>"));
    });
    m_server.Get("/webservices/Pre-Question/?", [this](const httplib::Request&, httplib::Response& res) {
        std::string items;
        // Each paper's address ends in .pdf, so the catch-all answers it with a generated PDF.
        for (const char* paper : {"SCS-011-June-2024", "SCS-012-June-2024", "SHS-001-December-2023"})
            items += "<li>" +
                     anchor(url("/webservices/Pre-Question/Sample-" + std::string(paper) + ".pdf"),
                            std::string("Sample question paper ") + paper) +
                     "</li>";
        sendHtml(res, SampleContent::page("Previous year papers", "<ul>" + items + "</ul>"));
    });
}

// Everything else on these hosts: a PDF for a ".pdf" address, otherwise a page that says what it stands for.
// Registered after the pages above, which it would otherwise answer for.
void SampleBackend::addStandInPageRoutes() {
    // matches[1] is the site prefix and the optional second group is the rest of the path, so
    // "/exam" and "/exam/anything" both match.
    m_server.Get("/(university|webservices|exam|admission|gradecard|sms|product)(/.*)?",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     const std::string title = titleFromPath(req.path);
                     // The .pdf test ignores case; the fixed admission ID card address is served
                     // as a PDF although it has no extension.
                     if (endsWith(lower(req.path), ".pdf") || req.path == "/admission/index.php/darnu/id") {
                         // Cached under the request path, so the same address gives the same PDF
                         // for the rest of the run.
                         res.set_content(cachedPdf(req.path, title, genericParagraphs(title)), "application/pdf");
                         return;
                     }
                     const std::string where = req.matches[1];
                     sendHtml(res, SampleContent::page(
                                       title, "<p>This page stands in for the " + where + " site (" +
                                                  SampleContent::escapeHtml(req.path) +
                                                  "). In real use the app opens the university's own page here.</p>"));
                 });
}

// ---------------------------------------------------------------------------------------------
// Material repository: programme > semester > subject > block > unit

void SampleBackend::addRepositoryRoutes() {
    m_server.Get("/repository/programme/(.+)", [](const httplib::Request& req, httplib::Response& res) {
        // Walks programme, semester, subject and block, one id per level, from the top of the
        // sample repository.
        const std::vector<std::string> ids = splitPath(req.matches[1]);
        const std::vector<RepoNode>* level = &SampleContent::repository();
        const RepoNode* node = nullptr;
        std::string path = "/programme";
        for (const std::string& id : ids) {
            node = child(*level, id);
            // A path of more than four ids is refused at the first step, whether or not its ids
            // exist.
            if (!node || ids.size() > 4) {
                res.status = 404;
                sendHtml(res, SampleContent::page("Not found", "<p>No such item in the sample repository.</p>"));
                return;
            }
            level = &node->children;
            path += "/" + id;
        }
        std::string body;
        // Up to the subject level the page lists the current node's children as links; at four ids
        // the node is a block and its units are shown as a paged table.
        if (ids.size() < 4) {
            body = "<div class=\"list-group\">";
            for (const RepoNode& item : *level)
                body += "<div class=\"list-group-item\"><h4 class=\"list-group-item-heading\">" +
                        anchor(path + "/" + item.id, item.title) + "</h4></div>";
            body += "</div>";
        } else {
            body = topicsTable(path, *level,
                               req.has_param("offset") ? std::atoi(req.get_param_value("offset").c_str()) : 0);
        }
        sendHtml(res, SampleContent::page(node->title, body));
    });
    m_server.Get("/repository/topic/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        // A unit page needs exactly five ids: programme, semester, subject, block and unit.
        const std::vector<std::string> ids = splitPath(req.matches[1]);
        const std::vector<RepoNode>* level = &SampleContent::repository();
        const RepoNode* node = nullptr;
        for (const std::string& id : ids) {
            node = child(*level, id);
            // The walk stops at the first unknown id with node null, which the check below answers
            // with 404.
            if (!node)
                break;
            level = &node->children;
        }
        if (!node || ids.size() != 5) {
            res.status = 404;
            sendHtml(res, SampleContent::page("Not found", "<p>No such unit in the sample repository.</p>"));
            return;
        }
        // The PDF address uses the unit's id alone; the bitstream route accepts only letters,
        // digits and dashes, so a unit id with other characters would give a link that route does
        // not match.
        const std::string pdfUrl = url("/repository/bitstream/" + node->id + ".pdf");
        // A bare HTML page whose meta tags carry the unit's title, the PDF address and a fixed
        // date, with the title and address escaped in each place they appear.
        res.set_content(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + SampleContent::escapeHtml(node->title) +
                "</title>\n<meta name=\"citation_title\" content=\"" + SampleContent::escapeHtml(node->title) +
                "\">\n<meta name=\"citation_pdf_url\" content=\"" + SampleContent::escapeHtml(pdfUrl) +
                "\">\n<meta name=\"citation_date\" content=\"2024-06-15\">\n</head><body><p>Sample "
                "unit page: " +
                SampleContent::escapeHtml(node->title) + "</p>" + anchor(pdfUrl, "PDF") + "</body></html>\n",
            "text/html; charset=utf-8");
    });
    m_server.Get(
        "/repository/bitstream/([A-Za-z0-9-]+)\\.pdf", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.matches[1];
            // The id is not looked up in the repository: any id matching the route gets a PDF
            // titled with it.
            const std::string title = "Study unit " + id + " (sample)";
            res.set_content(cachedPdf("unit:" + id, title,
                                      {"This sample study unit belongs to the Tavrin sample repository.",
                                       "Objectives: after reading this unit you can explain the main ideas in your own "
                                       "words, work through the examples and answer the check-your-progress questions.",
                                       "Check your progress: 1. Define the key term of this unit. 2. Give one example. "
                                       "3. Compare it with the idea of the previous unit."}),
                            "application/pdf");
        });
}

// ---------------------------------------------------------------------------------------------
// Asset store and course catalogue

void SampleBackend::addAssetRoutes() {
    m_server.Get("/codehost/assets/tavrin_banner.png", [](const httplib::Request&, httplib::Response& res) {
        // Made once, on the first request; initialization of a function-local static is
        // thread-safe, so concurrent first requests share one copy.
        static const std::string banner = SampleContent::bannerPng();
        res.set_content(banner, "image/png");
    });
    m_server.Get("/codehost/assets/front-page-assignment.pdf", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            cachedPdf("front-page", "Assignment front page (sample)",
                      {"Name: ______________________________", "Enrolment number: ______________________________",
                       "Programme: ______________   Course code: ______________",
                       "Study centre: ______________________________",
                       "Session: ______________   Date of submission: ______________",
                       "Signature of the student: ______________________________"}),
            "application/pdf");
    });
    m_server.Get("/codehost/Books-Courses.json", [this](const httplib::Request&, httplib::Response& res) {
        Json courses = Json::object();
        // Programme ids are grouped under the names the catalogue lists as course types, in this
        // order.
        const std::vector<std::pair<std::string, std::vector<std::string>>> types = {
            {"Bachelor Programmes", {"bca", "ba"}},
            {"Master Programmes", {"mca"}},
        };
        Json typeNames = Json::array();
        for (const auto& [type, ids] : types) {
            typeNames.push_back(type);
            Json list = Json::array();
            for (const std::string& id : ids) {
                // Each listed id has to be a top-level programme of the sample repository, since
                // the title of the node found is read directly.
                const RepoNode* programme = child(SampleContent::repository(), id);
                list.push_back({{"name", programme->title}, {"url", url("/repository/programme/" + id)}});
            }
            courses[type] = list;
        }
        // Pretty-printed with two-space indent and sent as plain text rather than as JSON.
        res.set_content(Json{{"courseTypes", typeNames}, {"courses", courses}}.dump(2), "text/plain; charset=utf-8");
    });
}

// ---------------------------------------------------------------------------------------------
// House-ads feed: one banner and one interstitial, both made up and marked as sample ads

void SampleBackend::addAdRoutes() {
    m_server.Get("/ads/feed.json", [this](const httplib::Request&, httplib::Response& res) {
        // Every ad links to the same sample target page; the image and target become full
        // addresses through url().
        const auto ad = [this](const char* unit, const char* image, const char* text) {
            return Json{{"unit", unit}, {"image", url(image)}, {"target", url("/ads/sample-target")}, {"text", text}};
        };
        // The sample field marks the feed as made up; the banner and interstitial lists hold one
        // ad each.
        const Json feed{{"sample", "Made up by tavrin-sample-backend: these ads sell nothing."},
                        {"banners", Json::array({ad("sample-banner", "/ads/sample-banner.png",
                                                    "Sample ad: Tavrin study planner")})},
                        {"interstitials", Json::array({ad("sample-interstitial", "/ads/sample-interstitial.png",
                                                          "Sample ad: revision week with Tavrin")})}};
        res.set_content(feed.dump(2), "application/json");
    });
    m_server.Get("/ads/sample-banner.png", [](const httplib::Request&, httplib::Response& res) {
        // Built on the first request and reused; the interstitial picture below works the same
        // way.
        static const std::string picture = SampleContent::adBannerPng();
        res.set_content(picture, "image/png");
    });
    m_server.Get("/ads/sample-interstitial.png", [](const httplib::Request&, httplib::Response& res) {
        static const std::string picture = SampleContent::adInterstitialPng();
        res.set_content(picture, "image/png");
    });
    m_server.Get("/ads/sample-target", [](const httplib::Request&, httplib::Response& res) {
        // Target of every sample ad's link.
        sendHtml(res, SampleContent::page("Sample ad", "<p>This page stands in for an advertiser's page. The sample "
                                                       "ads are made up and sell nothing.</p>"));
    });
}

// ---------------------------------------------------------------------------------------------
// Cloud Storage, v0 object API

void SampleBackend::addStorageRoutes() {
    m_server.Get("/storage/v0/b/([^/]+)/o/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        // The object name is one segment: decode it whether or not the server already did.
        const std::string name = httplib::detail::decode_url(req.matches[2], false);
        // The lock is held until the response is filled, so a concurrent upload under the same
        // name cannot change the object while it is read.
        const std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(name);
        // A wrong bucket and an unknown object get the same 404.
        if (req.matches[1] != Bucket || found == m_objects.end())
            return googleError(res, 404, "NOT_FOUND", "Not Found.");
        const StoredObject& object = found->second;
        // The token is compared only when the request carries one, so a request without a token
        // parameter is served as well.
        if (req.has_param("token") && req.get_param_value("token") != object.token)
            return googleError(res, 403, "PERMISSION_DENIED", "Permission denied.");
        // alt=media returns the stored bytes with their stored content type; otherwise the answer
        // is the object's metadata as JSON.
        if (req.get_param_value("alt") == "media") {
            res.set_content(object.data, object.contentType.c_str());
            return;
        }
        // size is sent as a decimal string, and downloadTokens holds the one token of the object.
        sendJson(res, Json{{"name", name},
                           {"bucket", Bucket},
                           {"contentType", object.contentType},
                           {"size", std::to_string(object.data.size())},
                           {"downloadTokens", object.token}});
    });
    m_server.Post("/storage/v0/b/([^/]+)/o", [this](const httplib::Request& req, httplib::Response& res) {
        // The object name comes from the name query parameter, not from the path.
        const std::string name = req.get_param_value("name");
        if (req.matches[1] != Bucket)
            return googleError(res, 404, "NOT_FOUND", "Not Found.");
        // As the project's rules: administrators' uploads of pictures under "updates/", 10 MiB at most.
        if (administratorUid(req).empty())
            return googleError(res, 403, "PERMISSION_DENIED", "Only administrators upload pictures.");
        const std::string type = req.get_header_value("Content-Type");
        // The name must start with "updates/", have more after it and no further slash from
        // position 8 on; the type must start with "image/" and the body be at most 10 MiB.
        // Example: "updates/a.png" passes, while "updates/" and "updates/x/a.png" are refused.
        if (name.rfind("updates/", 0) != 0 || name.find('/', 8) != std::string::npos || name.size() <= 8 ||
            type.rfind("image/", 0) != 0 || req.body.size() > size_t{10} * 1024 * 1024)
            return googleError(res, 403, "PERMISSION_DENIED", "Permission denied.");
        // Every upload gets a fresh token; uploading again under the same name replaces the data
        // and the token, so download addresses carrying the old token then get 403.
        const std::string token = randomToken(32);
        {
            const std::lock_guard lock(m_mutex);
            m_objects[name] = {type, req.body, token};
        }
        sendJson(res, Json{{"name", name},
                           {"bucket", Bucket},
                           {"contentType", type},
                           {"size", std::to_string(req.body.size())},
                           {"downloadTokens", token}});
    });
}

// ---------------------------------------------------------------------------------------------
// Firestore: "updates" read by everyone, written by administrators who wrote them; "reported" write-only

SampleBackend::Json SampleBackend::postDocument(const std::string& id, const Json& fields) const {
    // createTime and updateTime both come from the post's timestamp field when it has one, else
    // from the current time, so an edit that sets the timestamp moves both.
    const std::string time = fields.contains("timestamp") && fields["timestamp"].contains("timestampValue")
                                 ? fields["timestamp"]["timestampValue"].get<std::string>()
                                 : now();
    return Json{{"name", "projects/" + std::string(ProjectId) + "/databases/(default)/documents/updates/" + id},
                {"fields", fields},
                {"createTime", time},
                {"updateTime", time}};
}

void SampleBackend::seedPosts() {
    const QDateTime today = QDateTime::currentDateTimeUtc();
    // Each post is stored as Firestore typed fields, every one by the author id "sample-admin", so
    // administrators signed in with other uids can neither edit nor delete these posts.
    auto post = [](const std::string& title, const std::string& description, const std::string& link,
                   const QDateTime& when) {
        return Json{{"title", {{"stringValue", title}}},
                    {"description", {{"stringValue", description}}},
                    {"url", {{"stringValue", link}}},
                    {"timestamp", {{"timestampValue", rfc3339(when)}}},
                    {"authorId", {{"stringValue", "sample-admin"}}}};
    };
    Json pictured = post("Sample post: study centre open day",
                         "A sample post with a picture. Study centres welcome new students on Saturday: meet your "
                         "counsellors, collect your study material and ask about assignments.",
                         url("/university/darnu/news/sample-open-day"), today.addDays(-1));
    // The picture's address carries the token the constructor gave the seeded object, so the
    // storage GET accepts it.
    pictured["imageUrl"] = {{"stringValue", objectDownloadUrl("updates/sample-campus.png",
                                                              m_objects.at("updates/sample-campus.png").token)}};
    // Only the writes to m_posts are under the lock; the object lookup above runs before it.
    const std::lock_guard lock(m_mutex);
    m_posts["samplePost0000000001"] = pictured;
    m_posts["samplePost0000000002"] =
        post("Sample post: assignment submission reminder",
             "This sample post reminds you to submit your assignments at the study centre before the last date.", "",
             today.addDays(-3));
    m_posts["samplePost0000000003"] =
        post("Sample post: new study material uploaded",
             "Sample units for the first semester are in the material repository. Open Books & Syllabus to find them.",
             url("/repository/programme/bca"), today.addDays(-7));
    m_posts["samplePost0000000004"] = post("Sample post: welcome to Tavrin",
                                           "Everything in this feed is sample content of the Tavrin sample backend.",
                                           url("/product"), today.addDays(-14));
}

std::optional<SampleBackend::Caller> SampleBackend::caller(const httplib::Request& request) const {
    const std::string header = request.get_header_value("Authorization");
    // Everything after the first space is taken as the token; the word before it is not checked,
    // and a header with no space gives no caller.
    const auto space = header.find(' ');
    if (space == std::string::npos)
        return std::nullopt;
    const std::string token = header.substr(space + 1);
    {
        const std::lock_guard lock(m_mutex);
        // Tokens issued by this backend's own anonymous sign-in are found here and name their uid
        // directly.
        const auto issued = m_anonymousTokens.find(token);
        if (issued != m_anonymousTokens.end())
            return Caller{issued->second, true};
    }
    // Without the emulator nobody else can sign in, so no other token is any good.
    if (m_options.authEmulator.empty())
        return std::nullopt;
    const auto first = token.find('.');
    // A token must hold at least two dots; the text between the first and the second is the
    // payload. Example: "h.p.s" gives first 1, second 3 and payload "p".
    const auto second = token.find('.', first == std::string::npos ? 0 : first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return std::nullopt;
    // The emulator's tokens are unsigned by design; what counts is that they name this project.
    const QByteArray payload =
        QByteArray::fromBase64(QByteArray::fromStdString(token.substr(first + 1, second - first - 1)),
                               QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Parsing with exceptions off returns a discarded value for text that is not JSON, which
    // is_object() then rejects.
    const Json claims = Json::parse(payload.toStdString(), nullptr, false);
    // Beyond being a JSON object, the payload must name this project as its audience and carry a
    // string user_id.
    if (!claims.is_object() || claims.value("aud", "") != ProjectId || !claims.contains("user_id") ||
        !claims["user_id"].is_string())
        return std::nullopt;
    // The sign-in provider is read from firebase.sign_in_provider; a missing one counts as not
    // anonymous.
    const bool anonymous =
        claims.value("/firebase/sign_in_provider"_json_pointer, std::string()) == std::string("anonymous");
    // Only an admin claim equal to true marks the caller as an administrator.
    return Caller{claims["user_id"].get<std::string>(), anonymous, claims.value("admin", false) == true};
}

std::string SampleBackend::administratorUid(const httplib::Request& request) const {
    // As the project's rules: only a token with the claim admin: true (scripts/make-admin) writes posts.
    const std::optional<Caller> who = caller(request);
    // An empty string means refusal: no valid caller, not an administrator, or an anonymous
    // session even if it carries the admin claim.
    return who && who->administrator && !who->anonymous ? who->uid : std::string();
}

std::string SampleBackend::issueAnonymousToken(const std::string& uid) {
    // Encodes one part of the token as base64url without padding, as in the JWT compact form.
    const auto part = [](const Json& json) {
        return QByteArray::fromStdString(json.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    const qint64 issued = QDateTime::currentSecsSinceEpoch();
    // Header and payload are joined with dots and followed by an empty signature, so the token
    // ends with a dot. The nonce makes each token distinct even for the same uid in the same
    // second.
    const std::string token = part(Json{{"alg", "none"}, {"typ", "JWT"}}) + "." +
                              part(Json{{"iss", std::string("https://securetoken.google.com/") + ProjectId},
                                        {"aud", ProjectId},
                                        {"user_id", uid},
                                        {"sub", uid},
                                        {"iat", issued},
                                        {"exp", issued + 3600},
                                        {"firebase", {{"sign_in_provider", "anonymous"}}},
                                        {"nonce", randomToken(24)}}) +
                              ".";
    const std::lock_guard lock(m_mutex);
    // Every sign-up and refresh adds an entry, and none is removed in this code.
    m_anonymousTokens[token] = uid;
    return token;
}

void SampleBackend::addFirestoreRoutes() {
    // Regex for the documents root; the parentheses around default are escaped, and the first
    // capture group is the project id.
    const std::string documents = "/firestore/v1/projects/([^/]+)/databases/\\(default\\)/documents";
    addFeedQueryRoute(documents);
    addCommitRoute(documents);
    addDeleteRoute(documents);
    addReportedPostsRoute();
}

// The feed: the posts newest first.
void SampleBackend::addFeedQueryRoute(const std::string& documents) {
    m_server.Post(documents + ":runQuery", [this](const httplib::Request& req, httplib::Response& res) {
        // Parsing with exceptions off turns an unreadable body into a discarded value, rejected
        // below with the wrong-project case.
        const Json query = Json::parse(req.body, nullptr, false);
        if (req.matches[1] != ProjectId || !query.is_object())
            return googleError(res, 400, "INVALID_ARGUMENT", "Unreadable query.");
        const Json from = query.value("/structuredQuery/from/0/collectionId"_json_pointer, Json());
        // Any collection other than updates gets one element holding only a readTime, the shape of
        // an empty result.
        if (from != "updates")
            return sendJson(res, Json::array({Json{{"readTime", now()}}}));
        std::vector<std::pair<std::string, Json>> posts;
        {
            const std::lock_guard lock(m_mutex);
            // Posts without a timestamp are left out of the feed; filters and limits in the query
            // are not read, so every post with one is returned.
            for (const auto& [id, fields] : m_posts)
                if (fields.contains("timestamp"))
                    posts.emplace_back(id, fields);
        }
        // RFC 3339 in one fixed format sorts as text.
        std::sort(posts.begin(), posts.end(), [](const auto& a, const auto& b) {
            // Descending on the timestamp text, so the newest post comes first.
            return a.second["timestamp"].value("timestampValue", "") >
                   b.second["timestamp"].value("timestampValue", "");
        });
        Json answer = Json::array();
        const std::string readTime = now();
        for (const auto& [id, fields] : posts)
            answer.push_back(Json{{"document", postDocument(id, fields)}, {"readTime", readTime}});
        // With no posts the answer still holds one element carrying readTime, as for other
        // collections.
        if (answer.empty())
            answer.push_back(Json{{"readTime", readTime}});
        sendJson(res, answer);
    });
}

// One write: a report, or a post created or updated by its author.
void SampleBackend::addCommitRoute(const std::string& documents) {
    m_server.Post(documents + ":commit", [this](const httplib::Request& req, httplib::Response& res) {
        // The commit must carry exactly one write, and it must be an update.
        const Json body = Json::parse(req.body, nullptr, false);
        if (req.matches[1] != ProjectId || !body.is_object() || !body.contains("writes") ||
            !body["writes"].is_array() || body["writes"].size() != 1)
            return googleError(res, 400, "INVALID_ARGUMENT", "Expected one write.");
        const Json& write = body["writes"][0];
        if (!write.contains("update") || !write["update"].is_object())
            return googleError(res, 400, "INVALID_ARGUMENT", "Only update writes are supported.");
        const std::string name = write["update"].value("name", "");
        const std::vector<std::string> parts = splitPath(name);
        // The name must split into seven segments: projects, the project id, databases, (default),
        // documents, the collection and the document id.
        if (parts.size() != 7 || parts[1] != ProjectId || parts[3] != "(default)")
            return googleError(res, 400, "INVALID_ARGUMENT", "Bad document name.");
        const std::string& collection = parts[5];
        const std::string& id = parts[6];
        Json fields = write["update"].value("fields", Json::object());
        const std::string time = now();
        // A REQUEST_TIME transform stores the server's time, under fieldPath or under timestamp
        // when the transform names none.
        for (const Json& transform : write.value("updateTransforms", Json::array()))
            if (transform.value("setToServerValue", "") == "REQUEST_TIME")
                fields[transform.value("fieldPath", "timestamp")] = {{"timestampValue", time}};
        // An absent currentDocument means no precondition.
        const Json precondition = write.value("currentDocument", Json::object());
        // caller() takes m_mutex itself, so the administrator check runs before the lock below is
        // taken.
        const std::string uid = administratorUid(req);

        const std::lock_guard lock(m_mutex);
        if (collection == "reported") {
            // Anyone may report, signed in or not, but a report must hold exactly the two fields
            // postId and timestamp.
            if (!fields.contains("postId") || !fields.contains("timestamp") || fields.size() != 2)
                return googleError(res, 403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
            m_reports.push_back(fields);
        } else if (collection == "updates") {
            const auto existing = m_posts.find(id);
            // Without an exists precondition the default equals the real state and always passes;
            // exists true on a missing post gives 404, exists false on an existing one gives 409.
            if (precondition.value("exists", existing != m_posts.end()) != (existing != m_posts.end()))
                return existing == m_posts.end() ? googleError(res, 404, "NOT_FOUND", "No document to update: " + id)
                                                 : googleError(res, 409, "ALREADY_EXISTS", "Document already exists.");
            Json merged = fields;
            // With a mask, the stored post is the base: each masked field is copied from the
            // request or erased if the request lacks it, and fields outside the mask stay
            // unchanged.
            if (existing != m_posts.end() && write.contains("updateMask")) {
                merged = existing->second;
                for (const Json& path : write["updateMask"].value("fieldPaths", Json::array())) {
                    const std::string field = path.get<std::string>();
                    if (fields.contains(field))
                        merged[field] = fields[field];
                    else
                        merged.erase(field);
                }
                // The timestamp always comes from the request's fields, in or out of the mask, so
                // an edit with a REQUEST_TIME transform moves the post to the top of the feed.
                merged["timestamp"] = fields["timestamp"];
            }
            // A new post is owned by whoever writes it; an existing one only by the uid in its
            // authorId.
            const bool ownsExisting =
                existing == m_posts.end() || existing->second.value("/authorId/stringValue"_json_pointer, "") == uid;
            // The writer must be an administrator who owns any existing post, the result must name
            // that administrator as author, and title and description must not be empty.
            if (uid.empty() || !ownsExisting || merged.value("/authorId/stringValue"_json_pointer, "") != uid ||
                merged.value("/title/stringValue"_json_pointer, "").empty() ||
                merged.value("/description/stringValue"_json_pointer, "").empty())
                return googleError(res, 403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
            // A full write without a mask replaces the whole stored post with the request's
            // fields.
            m_posts[id] = merged;
        } else {
            return googleError(res, 403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
        }
        // Both updateTime and commitTime are the time read once before the transforms.
        sendJson(res, Json{{"writeResults", Json::array({Json{{"updateTime", time}}})}, {"commitTime", time}});
    });
}

void SampleBackend::addDeleteRoute(const std::string& documents) {
    m_server.Delete(documents + "/updates/([^/]+)", [this](const httplib::Request& req, httplib::Response& res) {
        // matches[1] is the project, so the document id is the second capture group.
        const std::string id = req.matches[2];
        const std::string uid = administratorUid(req);
        const std::lock_guard lock(m_mutex);
        const auto existing = m_posts.find(id);
        // Deleting an existing post needs an administrator whose uid is its authorId; a missing
        // post is not checked at all.
        if (existing != m_posts.end() &&
            (uid.empty() || existing->second.value("/authorId/stringValue"_json_pointer, "") != uid))
            return googleError(res, 403, "PERMISSION_DENIED", "Missing or insufficient permissions.");
        // Deleting a missing document succeeds, as it does on the real service.
        if (existing != m_posts.end())
            m_posts.erase(existing);
        // Success is an empty JSON object, whether a post was removed or not.
        sendJson(res, Json::object());
    });
}

// What has been reported, for whoever tries the report action by hand.
void SampleBackend::addReportedPostsRoute() {
    m_server.Get("/firestore/reported", [this](const httplib::Request&, httplib::Response& res) {
        std::string rows = "<tr><th>Post</th><th>Reported at</th></tr>";
        {
            const std::lock_guard lock(m_mutex);
            // Newest reports first, since they are appended in arrival order and read here in
            // reverse.
            for (auto it = m_reports.rbegin(); it != m_reports.rend(); ++it)
                rows += "<tr><td>" +
                        SampleContent::escapeHtml(it->value("/postId/stringValue"_json_pointer, std::string())) +
                        "</td><td>" +
                        SampleContent::escapeHtml(it->value("/timestamp/timestampValue"_json_pointer, std::string())) +
                        "</td></tr>";
        }
        sendHtml(res, SampleContent::page("Reported posts", "<table>" + rows + "</table>"));
    });
}

// ---------------------------------------------------------------------------------------------
// Sign-in: administrators only through the Firebase Auth emulator; the students' anonymous sessions here too

void SampleBackend::addAuthRoutes() {
    // Shared answer for every sign-in this backend cannot do: any attempt with an e-mail address
    // and every other identity toolkit or secure token call.
    auto noAccounts = [](const httplib::Request&, httplib::Response& res) {
        googleError(res, 400, "INVALID_ARGUMENT",
                    "SAMPLE_HAS_NO_ACCOUNTS : The sample backend has no accounts. Install the Firebase Auth emulator "
                    "(scripts/firebase-emulator install) and start scripts/run again to sign in.");
    };
    // An anonymous account, as accounts:signUp makes one when the body names no e-mail address.
    m_server.Post("/identitytoolkit/v1/accounts:signUp",
                  [this, noAccounts](const httplib::Request& req, httplib::Response& res) {
                      const Json body = Json::parse(req.body, nullptr, false);
                      // A body that is not a JSON object, or that names an e-mail address, gets
                      // the no-accounts error.
                      if (!body.is_object() || body.contains("email"))
                          return noAccounts(req, res);
                      // Each sign-up makes a new random uid and refresh token; the uid is kept
                      // with the refresh token so later refreshes name the same student.
                      const std::string uid = "sample-student-" + randomToken(20);
                      const std::string refresh = "sample-refresh-" + randomToken(32);
                      const std::string token = issueAnonymousToken(uid);
                      {
                          const std::lock_guard lock(m_mutex);
                          m_refreshTokens[refresh] = uid;
                      }
                      sendJson(res, Json{{"kind", "identitytoolkit#SignupNewUserResponse"},
                                         {"localId", uid},
                                         {"idToken", token},
                                         {"refreshToken", refresh},
                                         {"expiresIn", "3600"}});
                  });
    // Exchanges a refresh token for a new ID token; the refresh token is read from the request
    // parameters and sent back unchanged.
    m_server.Post("/securetoken/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
        std::string uid;
        {
            const std::lock_guard lock(m_mutex);
            const auto known = m_refreshTokens.find(req.get_param_value("refresh_token"));
            if (known != m_refreshTokens.end())
                uid = known->second;
        }
        // An unknown or missing refresh token gives 400 with INVALID_REFRESH_TOKEN as the message.
        if (uid.empty())
            return googleError(res, 400, "INVALID_ARGUMENT", "INVALID_REFRESH_TOKEN");
        // Each refresh issues a new anonymous ID token for the same uid.
        sendJson(res, Json{{"id_token", issueAnonymousToken(uid)},
                           {"refresh_token", req.get_param_value("refresh_token")},
                           {"expires_in", "3600"},
                           {"token_type", "Bearer"},
                           {"user_id", uid},
                           {"project_id", ProjectId}});
    });
    // Registered after signUp and token, so those two routes answer first and only the remaining
    // calls reach noAccounts.
    m_server.Post("/identitytoolkit/v1/(.*)", noAccounts);
    m_server.Post("/securetoken/v1/(.*)", noAccounts);
}

// ---------------------------------------------------------------------------------------------
// The relay of model requests: it takes an ID token and answers as the model does

void SampleBackend::addModelRoutes() {
    m_server.Post("/relay/gemini/v1beta/models/([^/:]+):generateContent", [this](const httplib::Request& req,
                                                                                 httplib::Response& res) {
        // Any valid caller may ask, anonymous students included; administrator status is not
        // required.
        if (!caller(req))
            return googleError(res, 401, "UNAUTHENTICATED", "A valid Firebase ID token is required");
        const Json body = Json::parse(req.body, nullptr, false);
        // contents must be a non-empty array; its last entry holds the question.
        if (!body.is_object() || !body.contains("contents") || !body["contents"].is_array() || body["contents"].empty())
            return googleError(res, 400, "INVALID_ARGUMENT",
                               "* GenerateContentRequest.contents: contents is not "
                               "specified");
        std::string question;
        // The question is the text parts of the last entry, each followed by a newline; parts that
        // are not text are skipped.
        for (const Json& part : body["contents"].back().value("parts", Json::array()))
            if (part.contains("text") && part["text"].is_string())
                question += part["text"].get<std::string>() + "\n";
        // Only a one-entry conversation whose text contains "Training Data:" counts as priming;
        // the answer text itself comes from SampleContent.
        const bool priming = body["contents"].size() == 1 && question.find("Training Data:") != std::string::npos;
        const std::string answer = SampleContent::assistantAnswer(question, priming);
        sendJson(
            res,
            Json{{"candidates",
                  Json::array({Json{{"content", {{"parts", Json::array({Json{{"text", answer}}})}, {"role", "model"}}},
                                    {"finishReason", "STOP"},
                                    {"index", 0}}})},
                 {"modelVersion", "sample-" + std::string(req.matches[1])}});
    });
}

// ---------------------------------------------------------------------------------------------
// The relay of Telegram sends: it takes an ID token, keeps what it received and lists it at /telegram/

void SampleBackend::addTelegramRoutes() {
    m_server.Post(
        "/relay/telegram/(sendMessage|sendDocument)", [this](const httplib::Request& req, httplib::Response& res) {
            // Any valid caller may send; failures use the Telegram envelope rather than the Google
            // one.
            if (!caller(req))
                return telegramError(res, 401, "Unauthorized: a valid Firebase ID token is required");
            const std::string method = req.matches[1];
            std::string summary;
            if (method == "sendMessage") {
                // The text may come as a multipart field or as a plain parameter; empty text is
                // refused.
                summary = req.has_file("text") ? req.get_file_value("text").content : req.get_param_value("text");
                if (summary.empty())
                    return telegramError(res, 400, "Bad Request: message text is empty");
            } else {
                // A document needs a multipart file part named document with a filename; only its
                // name and size are kept, not its content.
                if (!req.has_file("document") || req.get_file_value("document").filename.empty())
                    return telegramError(res, 400, "Bad Request: there is no document in the request");
                const auto& document = req.get_file_value("document");
                summary = document.filename + " (" + std::to_string(document.content.size()) + " bytes)";
            }
            size_t messageId = 0;
            {
                // The log entry and its number are taken under one lock, so concurrent sends get
                // distinct message ids.
                const std::lock_guard lock(m_mutex);
                m_telegram.push_back({now(), method, summary});
                // Message ids are 1-based positions in the log: the first request received gets 1.
                messageId = m_telegram.size();
            }
            sendJson(res, Json{{"ok", true},
                               {"result",
                                {{"message_id", messageId},
                                 {"chat", {{"id", -1000000000001LL}, {"type", "supergroup"}}},
                                 {"date", QDateTime::currentSecsSinceEpoch()}}}});
        });
    m_server.Get("/telegram/?", [this](const httplib::Request&, httplib::Response& res) {
        std::string rows = "<tr><th>Received</th><th>Method</th><th>Content</th></tr>";
        {
            const std::lock_guard lock(m_mutex);
            // Newest first. Time and method come from now() and the route's fixed alternatives, so
            // only the summary, which carries the app's text, is escaped.
            for (auto it = m_telegram.rbegin(); it != m_telegram.rend(); ++it)
                rows += "<tr><td>" + it->time + "</td><td>" + it->method + "</td><td><pre>" +
                        SampleContent::escapeHtml(it->summary) + "</pre></td></tr>";
        }
        sendHtml(res, SampleContent::page("Requests received by the Telegram stand-in",
                                          "<p>Course requests (sendMessage) and uploaded archives (sendDocument) sent "
                                          "by the app since the sample backend started.</p><table>" +
                                              rows + "</table>"));
    });
}
