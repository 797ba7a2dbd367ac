/*
 * Passes an address to the desktop launcher only when isWebAddress accepts it; the report variants
 * otherwise show a message-bar notice over the calling widget.
 */
#include "platform/ui/OpenAddress.h"

#include <QUrl>

#include "platform/Address.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/MessageBar.h"

namespace {
void openOrReport(QWidget* from, const QUrl& url, const QString& shownAddress) {
    if (isWebAddress(url) && Platform::launcher().canLaunch(url))
        Platform::launcher().launch(url);
    else
        MessageBar::show(from, QStringLiteral("Could not launch ") + shownAddress);
}
} // namespace

void openAddressOrReport(QWidget* from, const QString& address) {
    // The message shows the string exactly as the caller gave it, not the parsed form.
    openOrReport(from, QUrl(address), address);
}

void openAddressOrReport(QWidget* from, const QUrl& url) {
    openOrReport(from, url, url.toString());
}

bool launchWebAddress(const QUrl& url) {
    QString error;
    return isWebAddress(url) && Platform::launcher().launchExternal(url, &error);
}
