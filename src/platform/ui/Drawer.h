#pragma once

#include "platform/ui/SideDrawer.h"

class QAbstractButton;
class QVBoxLayout;

// A navigation drawer that slides in from the left over a scrim (304 px wide).
// Closed by back/Escape, an outside click, or close().
//
//   auto* drawer = new Drawer(this);
//   drawer->setHeader(headerWidget);
//   auto* faq = drawer->addItem(QStringLiteral("help"), QStringLiteral("FAQs"), QStringLiteral("faqItem"));
//   connect(faq, &QAbstractButton::clicked, this, [drawer] { drawer->close(); ... });
//   drawer->setFooter(versionLabel);
//   drawer->open();
class Drawer final : public SideDrawer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Drawer)
public:
    explicit Drawer(QWidget* anyWidgetInWindow);

    // Top area (e.g. a gradient header). Ownership passes to the drawer.
    void setHeader(QWidget* header);
    // A row with an icon and a label; the caller connects clicked.
    QAbstractButton* addItem(const QString& iconName, const QString& label, const QString& objectName);
    // Bottom area, pinned to the foot of the drawer. Ownership passes to the drawer.
    void setFooter(QWidget* footer);

private:
    QVBoxLayout* m_headerSlot;
    QVBoxLayout* m_items;
    QVBoxLayout* m_footerSlot;
};
