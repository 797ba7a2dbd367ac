#include "platform/ui/TextField.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Label.h"
#include "platform/ui/Theme.h"

TextField::TextField(const QString& label, const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , m_label(new Label(label, Label::Role::Caption, this))
    , m_edit(new QLineEdit(this))
    , m_error(new Label({}, Label::Role::Caption, this)) {
    m_edit->setObjectName(objectName);
    m_edit->setAccessibleName(label);
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    m_label->setBuddy(m_edit);
    m_error->setObjectName(QStringLiteral("textFieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_edit);
    column->addWidget(m_error);
    m_label->setVisible(!label.isEmpty());
}

QString TextField::text() const {
    return m_edit->text();
}

void TextField::setText(const QString& text) {
    m_edit->setText(text);
}

void TextField::setLabel(const QString& label) {
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    m_edit->setAccessibleName(label);
}

void TextField::setError(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_edit->setProperty("error", !error.isEmpty());
    Theme::repolish(m_edit);
}

QString TextField::error() const {
    return m_error->text();
}

void TextField::setLeadingIcon(const QString& iconName) {
    auto* icon = new QAction(Icon::icon(iconName, Tokens::textSecondary), QString(), m_edit);
    Accessibility::setDecoration(icon);
    m_edit->addAction(icon, QLineEdit::LeadingPosition);
}

void TextField::setOnColor(bool onColor) {
    m_error->setOnColor(onColor);
}

void TextField::setPasswordMode(bool password) {
    m_edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (!password)
        return;
    auto* toggle =
        m_edit->addAction(Icon::icon(QStringLiteral("visibility"), Tokens::textSecondary), QLineEdit::TrailingPosition);
    toggle->setObjectName(m_edit->objectName() + QStringLiteral("Reveal"));
    toggle->setToolTip(QStringLiteral("Show password"));
    connect(toggle, &QAction::triggered, m_edit, [edit = m_edit, toggle] {
        const bool hidden = edit->echoMode() == QLineEdit::Password;
        edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(Icon::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                   Tokens::textSecondary));
        toggle->setToolTip(hidden ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
}
