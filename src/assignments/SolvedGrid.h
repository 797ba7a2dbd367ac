#pragma once

#include <QString>

class Card;
class ResponsiveGrid;
class TitleBar;
class QWidget;

// The look shared by the catalogue's course, year and semester grids:
// 2/3/4 columns by width, 16 px between cells and around the grid.
ResponsiveGrid* createSolvedGrid(qreal widthToHeight, QWidget* parent);

// Lays out owner as the title bar (if any) over a scrolling page holding a
// solved grid, and returns that grid for the caller to fill.
ResponsiveGrid* createSolvedGridPage(QWidget* owner, TitleBar* titleBar, qreal widthToHeight);

// A grid cell: an icon over a centred label; the whole card is the click target.
Card* createSolvedCell(const QString& iconName, const QString& label, const QString& objectName, QWidget* parent);
