#include "assistant/SourceChips.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ClickableText.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Tokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 18;
constexpr int kPadding = 12;
constexpr int kGap = 8;
constexpr int kHeight = 36;

// One source: a tonal rounded chip with a document icon, an item of the chips' list for readers.
class SourceChip final : public ClickableText {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceChip)
public:
    SourceChip(const QString& text, std::function<void()> onClick, QWidget* parent)
        : ClickableText(text, Tokens::primary, Tokens::primaryDark, std::move(onClick), parent) {
        setObjectName(QStringLiteral("sourceChip"));
        Accessibility::setRole(this, QAccessible::ListItem);
    }

    QSize sizeHint() const override {
        return {kPadding + kIconSize + kGap + QFontMetrics(chipFont()).horizontalAdvance(text()) + kPadding + 1,
                kHeight};
    }

protected:
    // The theme's font arrives when the chip is polished, after its first size was asked.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            updateGeometry();
        ClickableText::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath chip;
        chip.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Tokens::buttonRadius, Tokens::buttonRadius);
        painter.fillPath(chip, Tokens::primaryTint);
        if (hasFocus()) {
            painter.setPen(QPen(Tokens::primaryDark, 2));
            painter.drawPath(chip);
        }
        const int iconTop = (height() - kIconSize) / 2;
        painter.drawPixmap(
            QRect(kPadding, iconTop, kIconSize, kIconSize),
            Icon::pixmap(QStringLiteral("description"), kIconSize, Tokens::primary, devicePixelRatioF()));
        painter.setPen(Tokens::primary);
        painter.setFont(chipFont());
        const QRect textBox = rect().adjusted(kPadding + kIconSize + kGap, 0, -kPadding, 0);
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    QFont chipFont() const {
        QFont medium = font();
        medium.setWeight(QFont::Medium);
        return medium;
    }
};

} // namespace

SourceChips::SourceChips(const QList<StudySource>& sources, QWidget* parent)
    : QWidget(parent) {
    // A list, so that a reader says "2 of 5" of a chip; set before the name, which makes readers ask.
    Accessibility::setRole(this, QAccessible::List);
    setObjectName(QStringLiteral("sourceChips"));
    setAccessibleName(QStringLiteral("Sources"));
    // One under another: names of units are long, and five side by side do not fit a narrow window.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString text = chipText(sources.at(i));
        auto* chip = new SourceChip(
            text, [this, i] { Q_EMIT sourceRequested(int(i)); }, this);
        chip->setAccessibleName(QStringLiteral("Open source %1: %2").arg(i + 1).arg(text));
        chip->setToolTip(QStringLiteral("[%1] %2").arg(i + 1).arg(text));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
}

QString SourceChips::chipText(const StudySource& source) {
    return source.unit + QStringLiteral(", p. ") + QString::number(source.page);
}

#include "SourceChips.moc"
