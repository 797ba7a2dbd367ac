#pragma once

#include <QString>

// One examination date sheet: its title and the address of its document.
struct DateSheet {
    QString title;
    QString url;

    friend bool operator==(const DateSheet&, const DateSheet&) = default;
};

// The last segment of an address (after its final "/", one trailing "/" ignored),
// used as the title of the document's viewer.
QString dateSheetDocumentTitle(const QString& url);
