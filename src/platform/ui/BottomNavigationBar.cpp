#include "platform/ui/BottomNavigationBar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "platform/ui/DestinationButton.h"
#include "platform/ui/Tokens.h"

namespace {
// The bar floats this far from the window's edges.
constexpr int inset = 12;
} // namespace

BottomNavigationBar::BottomNavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(60 + 12 + inset + 4);
    m_layout->setContentsMargins(inset + 8, 6 + 4, inset + 8, inset + 6);
    m_layout->setSpacing(4);
}

QAbstractButton* BottomNavigationBar::addDestination(const QString& iconName, const QString& label,
                                                     const QString& objectName) {
    auto* button = new DestinationButton(iconName, label, DestinationButton::Style::Bar, this);
    button->setObjectName(objectName);
    const int index = int(m_buttons.size());
    m_buttons.append(button);
    m_layout->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        setCurrentIndex(index);
        Q_EMIT destinationSelected(index);
    });
    if (m_current < 0)
        setCurrentIndex(0);
    return button;
}

int BottomNavigationBar::count() const {
    return int(m_buttons.size());
}

void BottomNavigationBar::setCurrentIndex(int index) {
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        static_cast<DestinationButton*>(m_buttons[i])->setSelected(i == index);
}

void BottomNavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(inset, 4, -inset, -inset);
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 4; ++i) {
        painter.setBrush(QColor(0, 0, 0, 16 - 3 * i));
        painter.drawRoundedRect(bar.adjusted(-i, -i + 2, i, i + 2), 24 + i, 24 + i);
    }
    painter.setBrush(Tokens::primary);
    painter.drawRoundedRect(bar, 24, 24);
}
