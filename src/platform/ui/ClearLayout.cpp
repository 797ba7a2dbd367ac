/*
 * Empties a layout by taking items from the front until none remain, recursing into nested layouts
 * and detaching widgets for deferred deletion.
 */
#include "platform/ui/ClearLayout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            removeWidgetSoon(widget);
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

void removeWidgetSoon(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}
