#pragma once

#include <QString>

class QLayout;
class QWidget;

// Opens an address with the desktop's default handler when the desktop says it
// can; otherwise the message bar reads "Could not launch " and the address.
void openAddressOrReport(QWidget* screen, const QString& address);

// Deletes every item (and its widget) of a layout, so a list can be drawn again.
void clearNoticeLayout(QLayout* layout);
