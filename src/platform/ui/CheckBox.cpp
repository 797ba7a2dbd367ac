/*
 * Sets both names, and stores the onColor choice as a dynamic property, repolishing so
 * property-keyed style rules apply.
 */
#include "platform/ui/CheckBox.h"

#include "platform/ui/Theme.h"

CheckBox::CheckBox(const QString& accessibleName, const QString& objectName, QWidget* parent)
    : QCheckBox(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
}

void CheckBox::setOnColor(bool onColor) {
    setProperty("onColor", onColor);
    Theme::repolish(this);
}
