#pragma once

#include <QString>

class QWidget;

// The two ways the shell opens an address.

// Hands `address` to an external application without asking first. A refusal
// is a failure nothing catches: it reaches the debug log as
// "Could not launch <address>" and the user sees nothing.
void launchUrl(const QString& address);

// A ".pdf" address (any letter case) opens the PDF viewer on top of the stack
// with `title`; anything else goes to the system's default handler after asking
// whether one can open it, and otherwise shows the message bar "Could not launch <address>".
void navigateToWebView(QWidget* from, const QString& title, const QString& address);
