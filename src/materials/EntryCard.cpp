#include "EntryCard.h"

#include "platform/ui/IconLabel.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The position disc; grows with the number of digits.
class NumberDisc final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberDisc)
public:
    NumberDisc(int number, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_text(QString::number(number))
        , m_color(color) {
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(14);
        setFont(bold);
        const int diameter = qMax(36, fontMetrics().horizontalAdvance(m_text) + 16);
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

} // namespace

EntryCard::EntryCard(int number, const QString& title, const QColor& shade, const QColor& badge, QWidget* parent)
    : Card(parent)
    , m_number(number)
    , m_title(new Label(title.trimmed(), Label::Role::BodyStrong, this)) {
    setColor(shade);
    setAccessibleName(title.trimmed());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Card::padding, 12, Card::padding, 12);
    row->setSpacing(Card::padding);
    row->addWidget(new NumberDisc(number, badge, this), 0, Qt::AlignVCenter);
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    row->addWidget(new IconLabel(QStringLiteral("arrow_forward_ios"), 18, badge, this), 0, Qt::AlignVCenter);
}

QString EntryCard::title() const {
    return m_title->text();
}

#include "EntryCard.moc"
