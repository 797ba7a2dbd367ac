/*
 * Builds the course request text: a heading line, then one labelled line for each of the three
 * trimmed fields.
 */
#include "CourseRequest.h"

QString courseRequestMessage(const QString& courseName, const QString& studentName, const QString& email) {
    const QString mail = email.trimmed();
    return QStringLiteral("New course request:\nCourse Name: ") + courseName.trimmed() +
           QStringLiteral("\nRequested by: ") + studentName.trimmed() + QStringLiteral("\nEmail: ") +
           (mail.isEmpty() ? QStringLiteral("Not provided") : mail) + QStringLiteral("\n");
}
