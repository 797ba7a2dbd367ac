/*
 * Opens addresses either with the desktop launcher or, for PDFs, by pushing the registered viewer
 * onto the navigator of the calling widget.
 */
#include "app/WebLinks.h"

#include "app/HomeModel.h"
#include "app/HomeTargets.h"
#include "platform/Address.h"
#include "platform/Log.h"
#include "platform/desktop/Facilities.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Screen.h"

#include <QUrl>

void launchUrl(const QString& address) {
    if (!launchWebAddress(QUrl(address)))
        reportUncaught(QStringLiteral("launchUrl"), QStringLiteral("Could not launch ") + address);
}

void navigateToWebView(QWidget* from, const QString& title, const QString& address) {
    if (isPdfAddress(address)) {
        const auto& pdf = HomeTargets::instance().pdf;
        Navigator* navigator = Navigator::of(from);
        // If no PDF viewer is registered or `from` has no navigator, a PDF address opens nothing
        // and reports nothing.
        if (pdf && navigator)
            navigator->pushNew([&] { return pdf(address, title); });
        return;
    }
    openAddressOrReport(from, address);
}
