#pragma once

#include <QAccessible>

class QAction;
class QWidget;

// What screen readers learn about the kit's hand-drawn controls, which Qt would otherwise expose as
// plain containers that can only take focus.
namespace Accessibility {

// Makes the kit's interfaces known to Qt (once; the kit's widgets call it themselves).
void install();

// Exposes `widget` as `role` (Button, Link, ListItem, PageTab, CheckBox, Grouping...). Pressable
// roles get a "press" action that calls the widget's `activate()` slot, so a reader can use it.
// Call it before the widget is first shown: readers keep the first interface they are given.
void setRole(QWidget* widget, QAccessible::Role role);
// An icon a line edit shows as an action (QLineEdit::addAction) only to look at: readers see a
// picture without a name instead of a button. Call it before the field is shown.
void setDecoration(QAction* action);
// An expandable row (a regional centre, a FAQ question), expanded or collapsed.
void setExpanded(QWidget* widget, bool expanded);
// The chosen one of a set (the navigation destination shown).
void setSelected(QWidget* widget, bool selected);
// Reads `widget`'s name out at once, as a message shown for a moment.
void announce(QWidget* widget);

} // namespace Accessibility
