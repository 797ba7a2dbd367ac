/*
 * A QLineEdit with a leading search icon action and a trailing clear action. updateActions()
 * recomputes which of them show on every text change and every focus change. An optional label is
 * painted over the line edit's own drawing, with a top text margin moving the typed text below it.
 * The style and labelled state are set as dynamic properties for the stylesheet to read.
 */
#include "platform/ui/SearchField.h"

#include <QAction>

#include "platform/ui/Accessibility.h"
#include <QPainter>

#include "platform/ui/Icon.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

SearchField::SearchField(const QString& placeholder, const QString& objectName, QWidget* parent, Style style)
    : QLineEdit(parent)
    , m_style(style)
    , m_search(new QAction(Icon::icon(QStringLiteral("search"), Tokens::textSecondary), QString(), this))
    , m_clear(new QAction(Icon::icon(QStringLiteral("close"), Tokens::textSecondary), QStringLiteral("Clear"), this)) {
    setObjectName(objectName);
    // Falls back to "Search" as the accessible name when there is no placeholder.
    setAccessibleName(placeholder.isEmpty() ? QStringLiteral("Search") : placeholder);
    setPlaceholderText(placeholder);
    setProperty("searchStyle", style == Style::Compact ? QStringLiteral("compact") : QStringLiteral("outlined"));
    if (style == Style::Compact)
        setFixedWidth(150);
    m_clear->setObjectName(objectName + QStringLiteral("Clear"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    Accessibility::setDecoration(m_search);
    addAction(m_search, QLineEdit::LeadingPosition);
    addAction(m_clear, QLineEdit::TrailingPosition);
    // Clearing emits textChanged, which hides the clear action. Focus returns to the field so
    // typing can go on.
    connect(m_clear, &QAction::triggered, this, [this] {
        clear();
        setFocus(Qt::OtherFocusReason);
    });
    connect(this, &QLineEdit::textChanged, this, &SearchField::updateActions);
    // Sets the initial state: with empty text the clear action is hidden.
    updateActions();
}

void SearchField::setLabel(const QString& label) {
    m_label = label;
    // The stylesheet reads "labelled"; repolish applies the changed property.
    setProperty("labelled", !label.isEmpty());
    if (!label.isEmpty())
        setAccessibleName(label);
    // The label sits in the top part of the outline; the text moves down under it.
    setTextMargins(0, label.isEmpty() ? 0 : 14, 0, 0);
    Theme::repolish(this);
}

void SearchField::setIconHidesWhenActive(bool hides) {
    m_iconHides = hides;
    updateActions();
}

void SearchField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (m_label.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(Theme::font(12, QFont::Medium));
    painter.setPen(hasFocus() ? Tokens::primary : Tokens::textSecondary);
    // Aligned with the text, which starts after the leading icon when it shows.
    const int left = m_search->isVisible() ? 42 : 16;
    painter.drawText(QRect(left, 7, width() - left - 16, 16), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

void SearchField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    updateActions();
}

void SearchField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    updateActions();
}

void SearchField::updateActions() {
    m_clear->setVisible(!text().isEmpty());
    // The icon always shows unless hiding is enabled; then it shows only while the field is
    // unfocused and empty.
    m_search->setVisible(!m_iconHides || (!hasFocus() && text().isEmpty()));
    // Repaints so the label colour follows the focus change.
    update();
}
