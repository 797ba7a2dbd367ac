/*
 * Empties a layout by taking items from the front, deleting their widgets and recursively emptying
 * nested layouts before deleting each item.
 */
#include "NoticeUi.h"

#include "platform/ui/MessageBar.h"

#include <QLayout>
#include <QUrl>
#include <QWidget>

void clearNoticeLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* inner = item->layout())
            clearNoticeLayout(inner);
        delete item;
    }
}
