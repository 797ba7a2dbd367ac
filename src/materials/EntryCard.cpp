/*
 * Builds a tappable list card with a numbered coloured disc, a wrapping title and a forward arrow.
 * The constructor sizes the disc from the number's text and reserves layout margins for the disc
 * and the arrow, so the title sits between them. paintEvent then draws both into those margins
 * after the base card has painted.
 */
#include "EntryCard.h"

#include "platform/ui/Icon.h"
#include "platform/ui/Label.h"
#include "platform/ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// Used both to measure the disc in the constructor and to paint its digits, so the drawn digits
// fit the measured disc.
QFont discFont() {
    return Theme::font(14, QFont::Bold);
}

} // namespace

EntryCard::EntryCard(int number, const QString& title, const QColor& shade, const QColor& badge, QWidget* parent)
    : Card(parent)
    , m_number(number)
    , m_numberText(QString::number(number))
    , m_badge(badge)
    // The disc grows with the number of digits.
    , m_discDiameter(qMax(36, QFontMetrics(discFont()).horizontalAdvance(m_numberText) + 16))
    , m_title(new Label(title.trimmed(), Label::Role::BodyStrong, this)) {
    setColor(shade);
    setAccessibleName(title.trimmed());
    auto* row = new QHBoxLayout(this);
    // Room for the disc on the left and the arrow on the right, which paintEvent draws.
    row->setContentsMargins(Card::padding + m_discDiameter + Card::padding, 12,
                            Card::padding + arrowSize + Card::padding, 12);
    m_title->setWordWrap(true);
    // Keeps the row at least as tall as the disc painted beside the title.
    m_title->setMinimumHeight(m_discDiameter);
    row->addWidget(m_title, 1);
}

QString EntryCard::title() const {
    return m_title->text();
}

void EntryCard::paintEvent(QPaintEvent* event) {
    Card::paintEvent(event);
    const QRect inside = contentsRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect disc(inside.left() + Card::padding, inside.top() + (inside.height() - m_discDiameter) / 2,
                     m_discDiameter, m_discDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_badge);
    painter.drawEllipse(disc);
    painter.setPen(Qt::white);
    painter.setFont(discFont());
    painter.drawText(disc, Qt::AlignCenter, m_numberText);
    // QRect::right() is left + width − 1, so the +1 puts the arrow's right edge exactly
    // Card::padding inside the contents.
    const QRect arrow(inside.right() - Card::padding - arrowSize + 1, inside.top() + (inside.height() - arrowSize) / 2,
                      arrowSize, arrowSize);
    painter.setPen(m_badge);
    painter.setFont(Icon::font(arrowSize));
    painter.drawText(arrow, Qt::AlignCenter, QStringLiteral("arrow_forward_ios"));
}
