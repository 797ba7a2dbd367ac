#pragma once

#include <QString>

class QUrl;
class QWidget;

// Opens an address with the desktop's default handler when the desktop says it
// can; otherwise the message bar over `from` reads "Could not launch " and the
// address.
void openAddressOrReport(QWidget* from, const QString& address);
// The same for an address already parsed; the message shows url.toString().
void openAddressOrReport(QWidget* from, const QUrl& url);
