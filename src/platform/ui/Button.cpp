/*
 * Keeps a push button's variant in a "kind" dynamic property for the stylesheet, shows its text
 * with "&" escaped, and adds an optional leading icon tinted to contrast with the variant's
 * background.
 */
#include "platform/ui/Button.h"

#include <QStyle>

#include "platform/ui/Icon.h"
#include "platform/ui/Mnemonic.h"
#include "platform/ui/Tokens.h"

namespace {
QString kindName(Button::Kind kind) {
    switch (kind) {
    case Button::Kind::Filled:
        return QStringLiteral("filled");
    case Button::Kind::Tonal:
        return QStringLiteral("tonal");
    case Button::Kind::Outlined:
        return QStringLiteral("outlined");
    case Button::Kind::Text:
        return QStringLiteral("text");
    case Button::Kind::Danger:
        return QStringLiteral("danger");
    case Button::Kind::OnPrimary:
        return QStringLiteral("onPrimary");
    }
    return QStringLiteral("filled");
}
} // namespace

Button::Button(const QString& text, Kind kind, const QString& objectName, QWidget* parent)
    : QPushButton(parent)
    , m_kind(kind) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    // Return and Enter press a focused button, as Space does.
    setAutoDefault(true);
    setProperty("kind", kindName(kind));
    setLabel(text);
}

void Button::setLabel(const QString& text) {
    m_label = text;
    // Only the shown text is escaped, so "&" becomes no shortcut marker; m_label and the
    // accessible name keep the raw text.
    setText(escapeMnemonic(text));
    setAccessibleName(text);
}

void Button::setKind(Kind kind) {
    m_kind = kind;
    setProperty("kind", kindName(kind));
    // Style rules keyed on a dynamic property are only re-evaluated after an unpolish and polish.
    style()->unpolish(this);
    style()->polish(this);
    // The icon tint depends on the kind, so the icon is rebuilt as well.
    refreshIcon();
}

void Button::setIconName(const QString& iconName) {
    m_iconName = iconName;
    refreshIcon();
}

void Button::refreshIcon() {
    if (m_iconName.isEmpty()) {
        setIcon({});
        return;
    }
    // Variants with a coloured fill, plus OnPrimary, get the on-primary colour; the rest get the
    // primary colour.
    const bool onColor = m_kind == Kind::Filled || m_kind == Kind::Danger || m_kind == Kind::OnPrimary;
    setIcon(Icon::icon(m_iconName, onColor ? Tokens::textOnPrimary : Tokens::primary));
    setIconSize({18, 18});
}
