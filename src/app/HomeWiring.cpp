/*
 * Fills the process-wide HomeTargets with factories that construct a new screen of each subsystem
 * on every call, and ties download events to the shared document search. The chat factory does
 * more than construct: it refreshes the search, hands the chat state the downloaded study units,
 * and installs studyUnitViewer so that a cited source opens at its page. wireHomeTargets only
 * assigns the factories, so it has to run before anything calls one; a factory never assigned
 * stays an empty std::function.
 */
#include "app/HomeWiring.h"

#include "accounts/IdCardScreen.h"
#include "accounts/ProfileScreen.h"
#include "app/AboutScreen.h"
#include "app/FAQScreen.h"
#include "app/HomeTargets.h"
#include "app/StudyUnitSources.h"
#include "assignments/AssignmentsScreen.h"
#include "assignments/SolvedAssignmentsScreen.h"
#include "assistant/ChatScreen.h"
#include "documents/DocumentEvents.h"
#include "documents/DocumentSearch.h"
#include "documents/DownloadService.h"
#include "documents/DownloadsPage.h"
#include "documents/PDFScreen.h"
#include "documents/PDFViewerScreen.h"
#include "documents/PdfViewer.h"
#include "materials/BooksScreen.h"
#include "notices/AdmitCardScreen.h"
#include "notices/AlertsScreen.h"
#include "notices/DateSheetScreen.h"
#include "notices/MaterialStatus.h"
#include "notices/RCWebsitesScreen.h"
#include "platform/Paths.h"
#include "updates/UpdatesScreen.h"

#include <QFileInfo>

namespace {

// A study unit at a source's page with the question's words highlighted, as the document search opens
// its results. Only a download in the documents folder opens: the path comes from the chat store.
Screen* studyUnitViewer(const StudySource& source) {
    // The file's folder must be exactly the documents folder, so a file in any subfolder of it is
    // refused too, and its name must end with the download suffix; anything else yields nullptr
    // and no viewer is built.
    const QFileInfo file(source.path);
    if (file.absolutePath() != QFileInfo(Paths::documentsDir()).absoluteFilePath() ||
        !file.fileName().endsWith(DownloadService::kSuffix))
        return nullptr;
    auto* screen = new PDFViewerScreen(file.absoluteFilePath(), source.unit);
    screen->viewer()->highlightWords(source.words);
    // The viewer's pages count from zero here, so a source at page 3 opens at index 2.
    screen->viewer()->goToPage(source.page - 1);
    return screen;
}

} // namespace

void wireHomeTargets() {
    // Each assignment replaces what the field held, so the factories a test set before this call
    // are overwritten.
    HomeTargets& targets = HomeTargets::instance();
    targets.updates = [] { return new UpdatesScreen; };
    targets.downloads = [] { return new DownloadsPage; };
    targets.profile = [] { return new ProfileScreen; };
    targets.alerts = [] { return new AlertsScreen; };
    targets.rcWebsites = [] { return new RCWebsitesScreen; };
    targets.books = [] { return new BooksScreen; };
    targets.materialStatus = [] { return new MaterialStatus; };
    targets.dateSheet = [] { return new DateSheetScreen; };
    targets.admitCard = [] { return new AdmitCardScreen; };
    targets.assignments = [] { return new AssignmentsScreen; };
    targets.solvedAssignments = [] { return new SolvedAssignmentsScreen; };
    targets.chat = [] {
        auto* chat = new ChatScreen;
        DocumentSearch& search = DocumentSearch::shared();
        // Read now what was downloaded since, so that the first question finds it indexed.
        search.refresh();
        // The units come from the search just refreshed above, so they include downloads saved
        // since the last refresh.
        chat->state().setStudySources(downloadedStudyUnits(search));
        // Passed as a plain function; it returns nullptr for a path it refuses.
        chat->setSourceViewer(studyUnitViewer);
        return chat;
    };
    targets.idCard = [] { return new IdCardScreen; };
    targets.faq = [] { return new FAQScreen; };
    targets.about = [] { return new AboutScreen; };
    // The URL and the title are passed to PDFScreen unchanged, in that order.
    targets.pdf = [](const QString& url, const QString& title) { return new PDFScreen(url, title); };
}

void indexDownloadsAsTheyArrive() {
    // The lambda's context is the DocumentEvents instance itself, so the link lasts as long as
    // that object; each saved download rebuilds the shared index, and calling this twice would
    // refresh twice per download.
    QObject::connect(&DocumentEvents::instance(), &DocumentEvents::downloadSaved, &DocumentEvents::instance(),
                     [] { DocumentSearch::shared().refresh(); });
}
