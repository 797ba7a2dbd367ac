#pragma once

class QWidget;

// Shows the window to the user as it is: back from minimised or hidden, on top,
// with the keyboard focus where the window manager allows it.
void bringToFront(QWidget& window);
