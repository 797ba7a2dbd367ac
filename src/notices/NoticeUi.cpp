#include "NoticeUi.h"

#include "platform/Facilities.h"
#include "platform/ui/MessageBar.h"

#include <QLayout>
#include <QUrl>
#include <QWidget>

void openAddressOrReport(QWidget* screen, const QString& address) {
    const QUrl url(address);
    if (Platform::launcher().canLaunch(url))
        Platform::launcher().launch(url);
    else
        MessageBar::show(screen, QStringLiteral("Could not launch ") + address);
}

void clearNoticeLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* inner = item->layout())
            clearNoticeLayout(inner);
        delete item;
    }
}
