#pragma once

#include <QString>
#include <functional>

class Screen;

// The screens of other subsystems that the home screen opens. Each factory is
// set once at start-up (main.cpp); while one is empty its option, card or
// destination shows disabled with a note that it arrives in a later update.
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
    // PDFScreen for a remote PDF shown from the network.
    PdfFactory pdf;

    // The process-wide set the home screen reads.
    static HomeTargets& instance();
};

// Shown as the tooltip of an entry whose screen is not wired yet.
QString laterUpdateNote();
