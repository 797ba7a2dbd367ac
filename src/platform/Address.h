#pragma once

#include <QString>

// Rules for the web addresses the program builds and opens.

// A settings address followed by a fixed path, with exactly one "/" between them whether or not
// the address ends in "/" (a user's override may) and whether or not the path starts with one.
// An empty path leaves the address as it is.
QString joinAddress(const QString& base, const QString& path);

// Whether an address names a PDF: it ends in ".pdf", in any letter case.
bool isPdfAddress(const QString& address);
