#pragma once

#include <QString>

// Rules for the web addresses the program builds and opens.

// A settings address followed by a fixed path, with exactly one "/" between them whether or not
// the address ends in "/" (a user's override may) and whether or not the path starts with one.
// An empty path leaves the address as it is.
QString joinAddress(const QString& base, const QString& path);

// Whether an address names a PDF: it ends in ".pdf", in any letter case.
bool isPdfAddress(const QString& address);

class QUrl;

// The one rule for every address from outside data (pages, feeds, posts, model answers, ads)
// before it is opened or fetched: http or https with a host. Everything else (local files, bare
// and relative paths, scripts, data, mail and custom schemes, text an opener would read as one
// of its own options) is refused.
bool isWebAddress(const QUrl& url);
// The same for an address as written; it is read the way the program opens it (QUrl's tolerant
// parsing), so what passed the rule is what goes out.
bool isWebAddress(const QString& address);
