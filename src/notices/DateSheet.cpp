/*
 * Takes a document's title from the last segment of its address.
 */
#include "DateSheet.h"

QString dateSheetDocumentTitle(const QString& url) {
    QString address = url;
    // Only one trailing slash is dropped: "a/b//" still yields an empty title.
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address.section(QLatin1Char('/'), -1);
}
