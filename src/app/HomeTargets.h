#pragma once

#include <QString>
#include <functional>

class Screen;

// Every screen the home screen opens, from its options, cards, destinations and
// drawer. The factories are set once at start-up (wireHomeTargets), so the home
// screen depends on none of those screens; a test sets only the ones it needs.
struct HomeTargets final {
    using ScreenFactory = std::function<Screen*()>;
    using PdfFactory = std::function<Screen*(const QString& url, const QString& title)>;

    // Destinations shown inside the home screen.
    ScreenFactory updates;   // UpdatesScreen
    ScreenFactory downloads; // DownloadsPage
    ScreenFactory profile;   // ProfileScreen

    // Screens pushed on top of the home screen.
    ScreenFactory alerts;            // AlertsScreen
    ScreenFactory rcWebsites;        // RCWebsitesScreen
    ScreenFactory books;             // BooksScreen
    ScreenFactory materialStatus;    // MaterialStatus
    ScreenFactory dateSheet;         // DateSheetScreen
    ScreenFactory admitCard;         // AdmitCardScreen
    ScreenFactory assignments;       // AssignmentsScreen
    ScreenFactory solvedAssignments; // SolvedAssignmentsScreen
    ScreenFactory chat;              // ChatScreen
    ScreenFactory idCard;            // IdCardScreen
    ScreenFactory faq;               // FAQScreen
    ScreenFactory about;             // AboutScreen
    // PDFScreen for a remote PDF shown from the network.
    PdfFactory pdf;

    // The process-wide set the home screen reads.
    static HomeTargets& instance();
};
