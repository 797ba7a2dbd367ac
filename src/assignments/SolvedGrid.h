#pragma once

#include <QString>

class Card;
class ResponsiveGrid;
class ScrollPage;
class QWidget;

// The look shared by the catalogue's course, year and semester grids:
// 2/3/4 columns by width, 16 px between cells and around the grid.
ResponsiveGrid* createSolvedGrid(qreal widthToHeight, QWidget* parent = nullptr);

// A scrolling page holding `grid` across its whole width.
ScrollPage* createSolvedGridPage(ResponsiveGrid* grid);

// A grid cell: an icon over a centred label; the whole card is the click target.
Card* createSolvedCell(const QString& iconName, const QString& label, const QString& objectName, QWidget* parent);
