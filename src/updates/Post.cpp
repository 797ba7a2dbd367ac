#include "updates/Post.h"

#include <QDateTime>
#include <QLocale>

QString Post::text(const QString& name) const {
    const QVariant value = fields.value(name);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString postDateLine(const QVariantMap& fields) {
    const QVariant value = fields.value(QStringLiteral("timestamp"));
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return QStringLiteral("Date not available");
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value.toDateTime().toLocalTime(), QStringLiteral("MMMM d, yyyy - h:mm AP"));
}
