#pragma once

#include <QString>

class QLayout;
class QWidget;

// Deletes every item (and its widget) of a layout, so a list can be drawn again.
void clearNoticeLayout(QLayout* layout);
