#pragma once

class ScrollPage;

// Keeps a page's column at most `maxWidth` wide, centred, so text lines stay
// readable on wide windows; `margin` is the inset on narrow ones.
void keepReadableWidth(ScrollPage* page, int maxWidth, int margin);
