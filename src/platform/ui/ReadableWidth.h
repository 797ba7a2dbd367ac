#pragma once

class QLayout;
class QScrollArea;
class ScrollPage;

// Keeps a scrolled column at most `maxWidth` wide, centred, so lines and rows stay readable on wide
// windows; `margin` is the inset on narrow ones. `column` lays out the area's content.
void keepReadableWidth(QScrollArea* area, QLayout* column, int maxWidth, int margin);
// The same for a page: its content layout.
void keepReadableWidth(ScrollPage* page, int maxWidth, int margin);
