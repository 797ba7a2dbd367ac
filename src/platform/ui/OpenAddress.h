#pragma once

#include <QString>

class QUrl;
class QWidget;

// Opens an address with the desktop's default handler when it is a web address
// (isWebAddress) and the desktop says it can; otherwise the message bar over
// `from` reads "Could not launch " and the address.
void openAddressOrReport(QWidget* from, const QString& address);
// The same for an address already parsed; the message shows url.toString().
void openAddressOrReport(QWidget* from, const QUrl& url);

// Hands a web address (isWebAddress) to an external application, the browser; false, with
// nothing handed over, for any other address, and false when the desktop refused.
bool launchWebAddress(const QUrl& url);
