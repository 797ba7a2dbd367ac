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
#include "documents/DownloadsPage.h"
#include "documents/PDFScreen.h"
#include "materials/BooksScreen.h"
#include "notices/AdmitCardScreen.h"
#include "notices/AlertsScreen.h"
#include "notices/DateSheetScreen.h"
#include "notices/MaterialStatus.h"
#include "notices/RCWebsitesScreen.h"
#include "updates/UpdatesScreen.h"

void wireHomeTargets() {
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
        chat->state().setStudySources(downloadedStudyUnits(search));
        return chat;
    };
    targets.idCard = [] { return new IdCardScreen; };
    targets.faq = [] { return new FAQScreen; };
    targets.about = [] { return new AboutScreen; };
    targets.pdf = [](const QString& url, const QString& title) { return new PDFScreen(url, title); };
}

void indexDownloadsAsTheyArrive() {
    QObject::connect(&DocumentEvents::instance(), &DocumentEvents::downloadSaved, &DocumentEvents::instance(),
                     [] { DocumentSearch::shared().refresh(); });
}
