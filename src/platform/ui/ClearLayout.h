#pragma once

class QLayout;
class QWidget;

// Empties `layout` for a redraw: nested layouts are emptied and deleted, and every
// widget leaves the tree at once (hidden, without parent) and is deleted once the
// current event is over, because a row may be the sender of the click that asked
// for the redraw.
void clearLayout(QLayout* layout);

// Takes one widget out of the tree the same way.
void removeWidgetSoon(QWidget* widget);
