/*
 * Fills a start-edge SideDrawer panel with three stacked slots: header widgets, a column of
 * icon-and-label push buttons, and footer widgets. A stretch between the items and the footer
 * keeps the footer at the foot of the panel. The drawer does not connect the item buttons itself;
 * the caller wires each one.
 */
#include "platform/ui/Drawer.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Icon.h"
#include "platform/ui/Mnemonic.h"

Drawer::Drawer(QWidget* anyWidgetInWindow)
    : SideDrawer(Edge::Start, anyWidgetInWindow)
    , m_headerSlot(new QVBoxLayout)
    , m_items(new QVBoxLayout)
    , m_footerSlot(new QVBoxLayout) {
    setObjectName(QStringLiteral("drawer"));
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headerSlot);
    m_items->setContentsMargins(12, 12, 12, 12);
    m_items->setSpacing(2);
    column->addLayout(m_items);
    // This stretch takes up all the spare height, which is what pins the footer slot to the
    // bottom.
    column->addStretch(1);
    m_footerSlot->setContentsMargins(28, 8, 28, 20);
    column->addLayout(m_footerSlot);
}

void Drawer::setHeader(QWidget* header) {
    // Each call appends to the slot, so calling it more than once stacks the headers in call
    // order. setFooter works the same way.
    header->setParent(panel());
    m_headerSlot->addWidget(header);
}

QAbstractButton* Drawer::addItem(const QString& iconName, const QString& label, const QString& objectName) {
    // The visible text goes through escapeMnemonic, while the accessible name keeps the raw label.
    auto* item = new QPushButton(escapeMnemonic(label), panel());
    item->setObjectName(objectName);
    item->setAccessibleName(label);
    item->setProperty("kind", QStringLiteral("drawerItem"));
    item->setCursor(Qt::PointingHandCursor);
    item->setAutoDefault(true); // Return presses it too
    // Every item's icon uses this one fixed colour, whatever colour is passed elsewhere.
    item->setIcon(Icon::icon(iconName, QColor(0x49, 0x45, 0x4F)));
    item->setIconSize({22, 22});
    m_items->addWidget(item);
    return item;
}

void Drawer::setFooter(QWidget* footer) {
    footer->setParent(panel());
    m_footerSlot->addWidget(footer);
}
