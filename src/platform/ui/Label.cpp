/*
 * A QLabel that keeps its whole text in m_fullText and shows either that text or, when elided, a
 * right-cut copy that fits the contents width. The style sheet picks fonts and colours from the
 * role, onColor and italic properties, and the label is re-polished after each change. Elision is
 * redone when the text, size, visibility, font or style changes; the measured full width is cached
 * until the text, font or style changes. heightForWidth remembers a few width-height answers and
 * forgets them all when anything in Wrapping differs.
 */
#include "platform/ui/Label.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QStyle>

#include "platform/desktop/Facilities.h"

namespace {
// The string the style sheet matches on; a value outside the enum falls back to body.
QString roleName(Label::Role role) {
    switch (role) {
    case Label::Role::Headline:
        return QStringLiteral("headline");
    case Label::Role::Title:
        return QStringLiteral("title");
    case Label::Role::Heading:
        return QStringLiteral("heading");
    case Label::Role::Body:
        return QStringLiteral("body");
    case Label::Role::BodyStrong:
        return QStringLiteral("bodyStrong");
    case Label::Role::Secondary:
        return QStringLiteral("secondary");
    case Label::Role::Caption:
        return QStringLiteral("caption");
    }
    return QStringLiteral("body");
}
} // namespace

Label::Label(const QString& text, Role role, QWidget* parent)
    : QLabel(parent)
    , m_role(role) {
    setTextFormat(Qt::PlainText);
    setProperty("role", roleName(role));
    setText(text);
}

void Label::setText(const QString& text) {
    m_fullText = text;
    m_fullTextWidth = -1;
    // Readers get the whole text even while the label shows a cut copy.
    setAccessibleName(text);
    if (m_elided)
        updateElision();
    else
        QLabel::setText(text);
    updateGeometry();
}

void Label::setRole(Role role) {
    m_role = role;
    setProperty("role", roleName(role));
    // Setting the property alone does not restyle; unpolish then polish makes the rules that
    // depend on it apply again.
    style()->unpolish(this);
    style()->polish(this);
    updateElision();
}

void Label::setOnColor(bool onColor) {
    setProperty("onColor", onColor);
    style()->unpolish(this);
    style()->polish(this);
}

void Label::setItalic(bool italic) {
    // The theme sets label fonts through the style sheet, so the style goes there too.
    setProperty("italic", italic);
    style()->unpolish(this);
    style()->polish(this);
}

void Label::setElided(bool elided) {
    m_elided = elided;
    if (elided) {
        setWordWrap(false);
        // Ignored lets layouts give it less than the text's width; that is when cutting happens.
        setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    }
    updateElision();
}

QSize Label::minimumSizeHint() const {
    if (!m_elided)
        return QLabel::minimumSizeHint();
    // Width 0 lets it shrink to nothing, and the height stays one line.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize Label::sizeHint() const {
    if (!m_elided)
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    // Asks for the uncut text width plus margins, so a layout with room shows it whole.
    return {fullTextWidth() + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height()};
}

Label::Wrapping Label::wrapping() const {
    return {QLabel::text(), font(), alignment(), wordWrap(), margin(), indent(), contentsMargins(), minimumWidth()};
}

int Label::heightForWidth(int width) const {
    // A negative width is passed to QLabel without caching.
    if (width < 0)
        return QLabel::heightForWidth(width);
    Wrapping now = wrapping();
    if (now != m_heightsWrapping) {
        m_heightsWrapping = std::move(now);
        m_heights.clear();
    }
    for (const auto& [known, height] : std::as_const(m_heights))
        if (known == width)
            return height;
    const int height = QLabel::heightForWidth(width);
    // Once full, the oldest answer is dropped, so the array never grows beyond its preallocated
    // four.
    if (m_heights.size() == m_heights.capacity())
        m_heights.remove(0);
    m_heights.append({width, height});
    return height;
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_elided)
        updateElision();
}

void Label::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    if (m_elided)
        updateElision();
}

void Label::contextMenuEvent(QContextMenuEvent* event) {
    // Without mouse selection, QLabel's own handling applies.
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    event->accept();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("textContextMenu"));
    // The menu deletes itself once closed; being parented to the label, it also goes with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, [this] {
        // The whole text, not the cut copy on screen.
        Platform::clipboard().setText(hasSelectedText() ? selectedText() : m_fullText);
    });
    copy->setShortcut(QKeySequence::Copy);
    QAction* selectAll =
        menu->addAction(QStringLiteral("Select All"), this, [this] { setSelection(0, int(QLabel::text().size())); });
    selectAll->setShortcut(QKeySequence::SelectAll);
    // Not exec(): no nested event loop.
    menu->popup(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(rect().center()));
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The cached width belongs to the old font.
        m_fullTextWidth = -1;
        if (m_elided)
            updateElision();
    }
}

int Label::fullTextWidth() const {
    if (m_fullTextWidth < 0)
        m_fullTextWidth = fontMetrics().horizontalAdvance(m_fullText);
    return m_fullTextWidth;
}

void Label::updateElision() {
    if (!m_elided) {
        QLabel::setText(m_fullText);
        return;
    }
    // Cutting text to a width shapes all of it again, a third of a millisecond for a short
    // title: a label not on screen holds its whole text until it is shown at its width, and
    // a text that fits is shown whole without being cut.
    if (!isVisible()) {
        if (QLabel::text() != m_fullText)
            QLabel::setText(m_fullText);
        return;
    }
    // Example: a full width of 180 with 120 available is cut to fit 120; qMax keeps a negative
    // width from reaching elidedText.
    const int available = contentsRect().width() - 2 * margin();
    const QString shown = fullTextWidth() <= available
                              ? m_fullText
                              : fontMetrics().elidedText(m_fullText, Qt::ElideRight, qMax(0, available));
    if (shown != QLabel::text())
        QLabel::setText(shown);
    // The tooltip carries the whole text only while it is cut.
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
