#include "platform/ui/NavigationRail.h"

#include <QPainter>
#include <QVBoxLayout>

#include "platform/ui/DestinationButton.h"
#include "platform/ui/Tokens.h"

NavigationRail::NavigationRail(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(Tokens::railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_layout->setContentsMargins(0, 12, 0, 12);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
}

QAbstractButton* NavigationRail::addDestination(const QString& iconName, const QString& label,
                                                const QString& objectName) {
    auto* button = new DestinationButton(iconName, label, DestinationButton::Style::Rail, this);
    button->setObjectName(objectName);
    const int index = int(m_buttons.size());
    m_buttons.append(button);
    m_layout->insertWidget(index, button);
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        setCurrentIndex(index);
        Q_EMIT destinationSelected(index);
    });
    if (m_current < 0)
        setCurrentIndex(0);
    return button;
}

int NavigationRail::count() const {
    return int(m_buttons.size());
}

void NavigationRail::setCurrentIndex(int index) {
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        static_cast<DestinationButton*>(m_buttons[i])->setSelected(i == index);
}

void NavigationRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Tokens::surface);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor(0, 0, 0, 18));
}
