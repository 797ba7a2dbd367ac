#pragma once

#include "app/HomeTargets.h"

#include <QColor>
#include <QList>
#include <QString>

// What the home screen offers, kept apart from the widgets so the tables and
// the layout rules can be checked on their own.

// The navigation rail from this body width up, the bottom bar below.
bool homeUsesRail(int bodyWidth);
// Option-grid columns for the width of the content area (beside the rail when shown).
int homeGridColumns(int contentWidth);

struct HomeOption {
    enum class Kind { Screen, WebPage, Pdf };

    QString label;
    QString icon; // Material Icons ligature
    QString objectName;
    Kind kind = Kind::WebPage;
    // Kind::Screen: which factory of HomeTargets opens it.
    HomeTargets::ScreenFactory HomeTargets::*screen = nullptr;
    // Kind::WebPage and Kind::Pdf.
    QString address;
    QString title;
};

struct HomeSection {
    QString title;
    QColor color;
    QList<HomeOption> options;
};

// The four sections in the order shown, addresses read from the settings now.
QList<HomeSection> homeSections();

struct HomeDestination {
    QString label;
    QString icon;
    QString objectName;
    // Null for Home, whose content the home screen builds itself.
    HomeTargets::ScreenFactory HomeTargets::*screen = nullptr;
};

QList<HomeDestination> homeDestinations();

// "Check out Tavrin app! " and the store page.
QString shareText();
