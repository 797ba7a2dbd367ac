#pragma once

#include "platform/Html.h"

#include <QList>
#include <QString>
#include <QUrl>

// The assignments page: each "table tr" whose first link has a non-empty
// cleaned title gives one entry; the href is kept as written.
QList<LinkEntry> parseAssignmentList(const HtmlDocument& document);

// Drops anything tag-like, trims, and folds every run of white space (Unicode's
// too, such as the no-break space) into one space.
QString cleanAssignmentTitle(const QString& text);

// An entry's address resolved against the page address (RFC 3986).
QUrl resolveAssignmentUrl(const QUrl& pageAddress, const QString& href);

// The assignments page on the web-services host.
QUrl assignmentsPageAddress();
