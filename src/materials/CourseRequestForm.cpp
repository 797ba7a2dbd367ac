/*
 * Builds a widget holding three text fields and a send button. A click on the button only emits
 * sendRequested; the receiver is expected to call validate, and if it passes, message. The two
 * missing-field flags are set only by validate.
 */
#include "CourseRequestForm.h"

#include "CourseRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Tokens.h"

#include <QVBoxLayout>

CourseRequestForm::CourseRequestForm(QWidget* parent)
    : QWidget(parent)
    , m_courseName(new TextField(QStringLiteral("Course Name"), QStringLiteral("courseNameField"), this))
    , m_studentName(new TextField(QStringLiteral("Your Name"), QStringLiteral("studentNameField"), this))
    , m_email(new TextField(QStringLiteral("Email (optional)"), QStringLiteral("emailField"), this))
    , m_send(
          new Button(QStringLiteral("Send Request"), Button::Kind::Filled, QStringLiteral("sendRequestButton"), this)) {
    setObjectName(QStringLiteral("courseRequestForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Tokens::spacing, 8, Tokens::spacing, Tokens::spacing);
    column->setSpacing(12);
    auto* heading = new Label(QStringLiteral("Request to Add a Course"), Label::Role::Title, this);
    heading->setObjectName(QStringLiteral("requestHeading"));
    column->addWidget(heading);
    column->addWidget(m_courseName);
    column->addWidget(m_studentName);
    column->addWidget(m_email);
    column->addSpacing(4);
    column->addWidget(m_send);
    // The form never checks itself on click, so whatever connects to sendRequested decides whether
    // validate runs.
    connect(m_send, &QAbstractButton::clicked, this, [this] { Q_EMIT sendRequested(); });
}

bool CourseRequestForm::validate() {
    // A whitespace-only entry such as "   " trims to empty and counts as missing.
    m_courseNameMissing = m_courseName->text().trimmed().isEmpty();
    m_studentNameMissing = m_studentName->text().trimmed().isEmpty();
    // An empty QString clears an earlier error, so a field the student has since filled loses its
    // message.
    m_courseName->setError(m_courseNameMissing ? QStringLiteral("Course name is required") : QString());
    m_studentName->setError(m_studentNameMissing ? QStringLiteral("Your name is required") : QString());
    return !m_courseNameMissing && !m_studentNameMissing;
}

QString CourseRequestForm::message() const {
    // The raw texts are passed as they are; trimming and the placeholder for a blank e-mail happen
    // in courseRequestMessage.
    return courseRequestMessage(m_courseName->text(), m_studentName->text(), m_email->text());
}
