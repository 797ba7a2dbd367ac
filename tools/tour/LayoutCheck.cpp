/*
 * Walks the labels and push buttons below a root widget and reports each one whose text does not
 * fully show, and separately each label whose fonts lack a glyph. Clipping is checked only for
 * visible, non-empty widgets inside a card, grid, empty state or title bar. A label's text is
 * first turned into plain text and measured against the label's own box, then against the box of
 * each ancestor up to the root or a scrolling area's viewport. Each failure is one line giving the
 * class, the object name and the text shown.
 */
#include "LayoutCheck.h"

#include "platform/ui/Card.h"
#include "platform/ui/EmptyState.h"
#include "platform/ui/ResponsiveGrid.h"
#include "platform/ui/TitleBar.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// U+2026, the single character that elision puts into a text; finding it in the shown text marks
// the label as elided.
constexpr QChar kEllipsis(0x2026);

bool insideCheckedBox(const QWidget* widget, const QWidget* root) {
    // Includes `root` itself but nothing above it: the loop stops at root's parent, or at the top
    // when root has none.
    for (const QWidget* w = widget->parentWidget(); w && w != root->parentWidget(); w = w->parentWidget()) {
        if (qobject_cast<const Card*>(w) || qobject_cast<const ResponsiveGrid*>(w) ||
            qobject_cast<const EmptyState*>(w) || qobject_cast<const TitleBar*>(w))
            return true;
    }
    return false;
}

// The box a label's text is drawn in.
QRect textArea(const QLabel* label) {
    const int margin = label->margin();
    // The label's margin comes on top of contentsRect(), which already leaves out the frame, so
    // the text area shrinks on all four sides.
    return label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

QString describe(const QLabel* label, const QString& shown) {
    return QStringLiteral("%1 \"%2\" (\"%3\")")
        .arg(QString::fromLatin1(label->metaObject()->className()), label->objectName(), shown);
}

// Why the label's own box cuts its text; empty when it does not.
QString cutByItsBox(const QLabel* label, const QString& shown) {
    const QRect area = textArea(label);
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap()) {
        // For wrapped text, height is measured at the label's current width. A label 40 px high
        // whose text needs 54 px fails with "needs 54 px of height, has 40".
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            return QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(label->height());
        // A single word longer than the line does not wrap.
        const QRect bounds = metrics.boundingRect(area, int(label->alignment()) | Qt::TextWordWrap, shown);
        if (bounds.width() > area.width())
            return QStringLiteral("a word needs %1 px of width, has %2").arg(bounds.width()).arg(area.width());
        return {};
    }
    // Measures the text without wrapping; only newlines start new lines, so a two-line text is
    // compared by its full height.
    const QSize needed = metrics.size(0, shown);
    if (needed.height() > area.height())
        return QStringLiteral("needs %1 px of height, has %2").arg(needed.height()).arg(area.height());
    if (needed.width() > area.width())
        return QStringLiteral("needs %1 px of width, has %2").arg(needed.width()).arg(area.width());
    // An elided label passes only when both its tooltip and its accessible name are set and differ
    // from the shortened text it shows.
    if (shown.contains(kEllipsis) && (label->toolTip().isEmpty() || label->accessibleName().isEmpty() ||
                                      label->toolTip() == shown || label->accessibleName() == shown))
        return QStringLiteral("is elided without its full text as tooltip and accessible name");
    return {};
}

// Why a box around the label cuts it; empty when none does. Scrolling areas show part of their content by design.
QString cutByABoxAround(const QLabel* label, const QWidget* root) {
    // The label's rectangle is carried into each parent's coordinates by adding the child's
    // position, then compared with that parent's own rectangle.
    QRect rect = label->rect();
    const QWidget* child = label;
    for (const QWidget* parent = label->parentWidget(); parent; parent = parent->parentWidget()) {
        rect.translate(child->pos());
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
            return {}; // `parent` is a scrolling area's viewport
        if (!parent->rect().contains(rect))
            return QStringLiteral("lies outside its %1 \"%2\"")
                .arg(QString::fromLatin1(parent->metaObject()->className()), parent->objectName());
        // The root is the last box checked; ancestors above it are not checked.
        if (parent == root)
            return {};
        child = parent;
    }
    return {};
}

} // namespace

QStringList clippedTexts(const QWidget* root) {
    QStringList found;
    // A push button draws its label with the padding of the theme: narrower than its size hint, it cuts into it.
    const QList<QPushButton*> buttons = root->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons) {
        if (!button->isVisible() || button->text().isEmpty() || !insideCheckedBox(button, root))
            continue;
        // The size hint includes the style's padding, so a button with a hint of 120 px laid out
        // 100 px wide gives "needs 120 px of width, has 100" even if its bare text would fit.
        if (button->width() < button->sizeHint().width())
            found << QStringLiteral("%1 \"%2\" (\"%3\") needs %4 px of width, has %5")
                         .arg(QString::fromLatin1(button->metaObject()->className()), button->objectName(),
                              button->text())
                         .arg(button->sizeHint().width())
                         .arg(button->width());
    }
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (!label->isVisible() || label->text().isEmpty() || !insideCheckedBox(label, root))
            continue;
        // Rich text is recognised when the format says so, or by Qt's guess for AutoText. It is
        // then measured by its plain text, so tags such as <b> take no width.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QString shown = label->text();
        if (rich) {
            QTextDocument document;
            document.setHtml(shown);
            shown = document.toPlainText();
        }
        // The label's own box is checked first and the boxes around it only if that passes, so
        // each label gives at most one reason.
        QString why = cutByItsBox(label, shown);
        if (why.isEmpty())
            why = cutByABoxAround(label, root);
        if (!why.isEmpty())
            found << describe(label, shown) + QLatin1Char(' ') + why;
    }
    return found;
}

// Covers every visible label below root, not only those inside cards; rich-text labels are
// skipped.
QStringList textsWithMissingGlyphs(const QWidget* root) {
    QStringList found;
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        const QString text = label->text();
        if (!label->isVisible() || text.trimmed().isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        // Laid out as the label draws it: each run in the font (or the fallback) that gives its glyphs;
        // glyph 0 is a font's "missing glyph" box.
        QTextLayout layout(text, label->font());
        layout.beginLayout();
        // Creates lines until the text runs out; only the choice of glyphs matters here, not where
        // the lines break.
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        bool missing = false;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // A single glyph index 0 in any run marks the whole label.
        for (const QGlyphRun& run : runs)
            missing = missing || run.glyphIndexes().contains(0);
        if (missing)
            found << describe(label, text) + QStringLiteral(" has characters its fonts cannot draw");
    }
    return found;
}
