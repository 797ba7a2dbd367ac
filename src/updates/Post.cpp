/*
 * Reads typed values out of a post's field map and checks the post form before it is sent.
 */
#include "updates/Post.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

QString Post::text(const QString& name) const {
    const QVariant value = fields.value(name);
    // Only a true string counts: a "title" stored as a number gives an empty text, not its digits.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString postDateLine(const QVariantMap& fields) {
    const QVariant value = fields.value(QStringLiteral("timestamp"));
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return QStringLiteral("Date not available");
    // The locale is fixed to English so month names and AM/PM do not follow the system language;
    // 14:05 local time shows as "2:05 PM".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value.toDateTime().toLocalTime(), QStringLiteral("MMMM d, yyyy - h:mm AP"));
}

std::optional<QString> postFormProblem(const QString& title, const QString& description, const QString& link) {
    if (title.isEmpty() || description.isEmpty())
        return QStringLiteral("Title and description cannot be empty.");
    // Lengths are QString sizes, counted in UTF-16 units.
    if (title.size() > 200)
        return QStringLiteral("The title can have at most 200 characters.");
    if (description.size() > 5000)
        return QStringLiteral("The description can have at most 5,000 characters.");
    static const QRegularExpression httpsAddress(QStringLiteral("^https://\\S+$"));
    if (!link.isEmpty() && (link.size() > 2000 || !httpsAddress.match(link).hasMatch()))
        return QStringLiteral("The link must be an https:// address.");
    return std::nullopt;
}
