#include "platform/ui/TextField.h"

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Icon.h"
#include "platform/ui/IconButton.h"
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
    delete m_reveal;
    m_reveal = nullptr;
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->removeEventFilter(this);
    m_edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (!password)
        return;
    // A button of its own rather than a line-edit action: actions never take the keyboard focus,
    // so Tab and a screen reader could not reach them.
    m_reveal = new IconButton(QStringLiteral("visibility"), QStringLiteral("Show password"),
                              m_edit->objectName() + QStringLiteral("Reveal"), m_edit, Tokens::textSecondary);
    m_reveal->setCheckable(true);
    // Tab reaches it; a click leaves the focus in the field, where the typing goes on.
    m_reveal->setFocusPolicy(Qt::TabFocus);
    connect(m_reveal, &QAbstractButton::toggled, this, &TextField::showPassword);
    m_edit->installEventFilter(this);
    placeRevealButton();
    m_reveal->show();
}

void TextField::showPassword(bool shown) {
    m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // An open eye while the password is hidden, a crossed-out eye while it shows.
    m_reveal->setIconName(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    // Readers keep the one name and hear the checked state; the tooltip says what a click does.
    m_reveal->setToolTip(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && m_reveal && event->type() == QEvent::Resize)
        placeRevealButton();
    return QWidget::eventFilter(watched, event);
}

void TextField::placeRevealButton() {
    // Inside the field's right end, vertically centred; the text stops short of it.
    constexpr int touchTarget = 40;
    const int side = std::max(0, std::min(touchTarget, m_edit->height() - 4));
    m_reveal->setFixedSize(side, side);
    m_reveal->move(m_edit->width() - side - 2, (m_edit->height() - side) / 2);
    m_edit->setTextMargins(0, 0, side, 0);
}
