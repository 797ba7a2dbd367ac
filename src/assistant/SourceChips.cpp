#include "assistant/SourceChips.h"

#include "platform/ui/Button.h"

#include <QVBoxLayout>

SourceChips::SourceChips(const QList<StudySource>& sources, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sourceChips"));
    setAccessibleName(QStringLiteral("Sources"));
    // One under another: names of units are long, and five side by side do not fit a narrow window.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString text = chipText(sources.at(i));
        auto* chip = new Button(text, Button::Kind::Tonal, QStringLiteral("sourceChip"), this);
        chip->setIconName(QStringLiteral("description"));
        chip->setAccessibleName(QStringLiteral("Open source %1: %2").arg(i + 1).arg(text));
        chip->setToolTip(QStringLiteral("[%1] %2").arg(i + 1).arg(text));
        connect(chip, &QAbstractButton::clicked, this, [this, i] { Q_EMIT sourceRequested(int(i)); });
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
}

QString SourceChips::chipText(const StudySource& source) {
    return source.unit + QStringLiteral(", p. ") + QString::number(source.page);
}
