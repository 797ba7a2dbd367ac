/*
 * Shows search results in a QListView over a QStandardItemModel, one item per entry, with the
 * title, caption, passage HTML and kind in separate roles. A private delegate paints each row and
 * computes its height from the same fonts and spacing. It keeps laid-out QTextDocument objects in
 * a cache keyed by HTML and width. setEntries compares the new list with the one last shown and
 * replaces only the rows in between. m_entries then mirrors the model row for row, so the row in
 * entryActivated is a position in the caller's list. Clicks and Enter are passed on only for rows
 * of kind Entry.
 */
#include "platform/ui/PassageList.h"

#include "platform/ui/Theme.h"
#include "platform/ui/Tokens.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <cmath>
#include <memory>

namespace {

// sizeHint adds exactly the padding and gaps that paint uses, so the two must change together or
// rows will clip or leave space.
constexpr int kPadding = 12;
constexpr int kGap = 4;

class PassageDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        // Only Entry rows react to hover and selection; headings and notes are drawn flat even
        // when the keyboard is on them.
        const auto kind = PassageList::Kind(index.data(PassageList::KindRole).toInt());
        const bool interactive = kind == PassageList::Kind::Entry;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const bool current = option.state & QStyle::State_Selected;
        if (interactive && (hovered || current))
            painter->fillRect(option.rect, Tokens::primaryTint);
        // The 4-pixel bar on the left marks the current row only while the list has focus.
        if (interactive && current && (option.state & QStyle::State_HasFocus))
            painter->fillRect(QRect(option.rect.topLeft(), QSize(4, option.rect.height())), Tokens::primary);
        painter->setPen(Tokens::divider);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

        // The content area is inset by Tokens::spacing at the sides and kPadding at the top and
        // bottom, matching the height that sizeHint reserves.
        const QRect area = option.rect.adjusted(Tokens::spacing, kPadding, -Tokens::spacing, -kPadding);
        int y = area.top();
        const QFont titleFont =
            kind == PassageList::Kind::Heading ? Theme::font(16, QFont::Bold) : Theme::font(14, QFont::Bold);
        painter->setFont(titleFont);
        painter->setPen(kind == PassageList::Kind::Heading ? Tokens::primaryDark : Tokens::textPrimary);
        const QString title = index.data(Qt::DisplayRole).toString();
        const QRect titleRect(area.left(), y, area.width(), QFontMetrics(titleFont).height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(titleFont).elidedText(title, Qt::ElideMiddle, area.width()));
        // A QRect's bottom() is top + height - 1, hence the + 1 so the next line starts just below
        // it.
        y = titleRect.bottom() + 1;

        const QString caption = index.data(PassageList::CaptionRole).toString();
        if (!caption.isEmpty()) {
            const QFont captionFont = Theme::font(12);
            painter->setFont(captionFont);
            painter->setPen(Tokens::textSecondary);
            const QRect captionRect(area.left(), y + kGap, area.width(), QFontMetrics(captionFont).height());
            painter->drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
            y = captionRect.bottom() + 1;
        }

        const QString html = index.data(PassageList::PassageRole).toString();
        if (!html.isEmpty()) {
            // Moves the origin to the passage's top-left corner; painter->restore() at the end
            // undoes the move along with the font and pen changes.
            painter->translate(area.left(), y + kGap);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, Tokens::textPrimary);
            // Laid out at area.width(), which usually equals the width sizeHint measured with, so
            // paint and sizeHint usually share one cached document.
            passage(html, area.width()).documentLayout()->draw(painter, context);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The viewport's width is used when the delegate serves a view, otherwise option.rect's;
        // either way the side spacing is taken off.
        const int width = (view ? view->viewport()->width() : option.rect.width()) - 2 * Tokens::spacing;
        const auto kind = PassageList::Kind(index.data(PassageList::KindRole).toInt());
        int height = 2 * kPadding;
        height += QFontMetrics(kind == PassageList::Kind::Heading ? Theme::font(16, QFont::Bold)
                                                                  : Theme::font(14, QFont::Bold))
                      .height();
        if (!index.data(PassageList::CaptionRole).toString().isEmpty())
            height += kGap + QFontMetrics(Theme::font(12)).height();
        const QString html = index.data(PassageList::PassageRole).toString();
        // Widths under 80 are raised to 80, so a width that works out to 68 is laid out, and
        // reported, as 80.
        if (!html.isEmpty())
            height += kGap + passageHeight(html, qMax(width, 80));
        return {qMax(width, 80), height};
    }

private:
    // Laying out rich text is the costly part of a row, and a list shown again as the index grows
    // holds mostly the same passages: they are kept laid out, per width.
    QTextDocument& passage(const QString& html, int width) const {
        // Keyed by both HTML and width, because the same passage wraps, and so measures,
        // differently at another width.
        const auto key = std::make_pair(html, width);
        if (const auto found = m_passages.constFind(key); found != m_passages.cend())
            return **found;
        // Past 500 documents the whole cache is dropped rather than trimmed; it refills as rows
        // are painted and measured again.
        if (m_passages.size() > 500)
            m_passages.clear();
        // The returned reference points to a document on the heap, not into the hash's own
        // storage, so later inserts that grow the hash do not move it.
        auto document = std::make_shared<QTextDocument>();
        layOut(*document, html, width);
        m_passages.insert(key, document);
        return *document;
    }

    int passageHeight(const QString& html, int width) const {
        // Rounded up so a fractional layout height never cuts off the bottom of the last line.
        return int(std::ceil(passage(html, width).size().height()));
    }

    mutable QHash<std::pair<QString, int>, std::shared_ptr<QTextDocument>> m_passages;

    // A margin of 0 makes the passage start flush with the title, and the text width set last
    // decides the wrapping and so the height passageHeight reads.
    static void layOut(QTextDocument& document, const QString& html, int width) {
        document.setDocumentMargin(0);
        document.setDefaultFont(Theme::font(14));
        document.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(Tokens::textPrimary.name()));
        document.setHtml(html);
        document.setTextWidth(width);
    }
};

// The runs are joined without markup, so screen readers say the matched words like the rest.
QString plainPassage(const QList<PassageList::Run>& passage) {
    QString text;
    for (const PassageList::Run& run : passage)
        text += run.text;
    return text;
}

} // namespace

PassageList::PassageList(QWidget* parent)
    : QListView(parent)
    , m_model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("passageList"));
    setModel(m_model);
    setItemDelegate(new PassageDelegate(this));
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Adjust lays the items out again on resize, and non-uniform sizes let each row take its own
    // height from sizeHint.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // Laid out in one pass: a batched layout shows the list's height growing a few rows at a time,
    // which pulls the scroll position back whenever entries change. Passages stay laid out
    // between changes, so a pass over a hundred entries costs little.
    setLayoutMode(QListView::SinglePass);
    // Clicks go through activate, which ignores headings and notes.
    connect(this, &QAbstractItemView::clicked, this, &PassageList::activate);
}

QString PassageList::passageHtml(const QList<Run>& passage) {
    QString html;
    for (const Run& run : passage) {
        // Each run is escaped before it is wrapped, so a '<' in the text shows as a character:
        // runs "a<b " and bold "tree" become a&lt;b <b>tree</b>.
        const QString escaped = run.text.toHtmlEscaped();
        html += run.bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return html;
}

// The accessible name joins the title, caption and plain passage, skipping empty parts: "Unit
// 1.pdf, Page 3: a tree", or only the title when the other two are empty.
QStandardItem* PassageList::itemFor(const Entry& entry) {
    auto* item = new QStandardItem(entry.title);
    item->setEditable(false);
    item->setData(entry.caption, CaptionRole);
    item->setData(passageHtml(entry.passage), PassageRole);
    item->setData(int(entry.kind), KindRole);
    QString name = entry.title;
    if (!entry.caption.isEmpty())
        name += QStringLiteral(", ") + entry.caption;
    const QString passage = plainPassage(entry.passage);
    if (!passage.isEmpty())
        name += QStringLiteral(": ") + passage;
    // Headings and notes are rows the keyboard and screen readers reach like the others (read, never
    // activated: activate() passes only entries on).
    item->setData(name, Qt::AccessibleTextRole);
    return item;
}

void PassageList::setEntries(const QList<Entry>& entries) {
    // Results come again and again while documents are indexed, mostly one entry more: only the
    // rows between the unchanged start and the unchanged end are replaced, so the entry the
    // student is on and the place they scrolled to stay, and the other rows are not rebuilt.
    qsizetype first = 0;
    // Example: old A B C, new A B X C. The start scan stops with first = 2. The end scan matches C
    // and stops with oldEnd = 2 and newEnd = 3. No row is removed, and only X is inserted at row
    // 2.
    while (first < m_entries.size() && first < entries.size() && m_entries.at(first) == entries.at(first))
        ++first;
    qsizetype oldEnd = m_entries.size();
    qsizetype newEnd = entries.size();
    // The end scan never goes below first, so no row is matched from both ends: with old A A and
    // new A A A, first is 2 and only the third A is inserted.
    while (oldEnd > first && newEnd > first && m_entries.at(oldEnd - 1) == entries.at(newEnd - 1)) {
        --oldEnd;
        --newEnd;
    }
    // The removal comes before the insertion at the same index, so the new rows take the place of
    // the removed ones.
    if (oldEnd > first)
        m_model->removeRows(int(first), int(oldEnd - first));
    if (newEnd > first) {
        QList<QStandardItem*> items;
        items.reserve(newEnd - first);
        for (qsizetype row = first; row < newEnd; ++row)
            items.append(itemFor(entries.at(row)));
        // One change for the view, however many rows.
        m_model->invisibleRootItem()->insertRows(int(first), items);
    }
    // Stored only after the model matches it, so the next call compares against what is shown.
    m_entries = entries;
}

int PassageList::count() const {
    return m_model->rowCount();
}

void PassageList::activate(const QModelIndex& index) {
    // Model rows match the list given to setEntries one for one, so the row number is the caller's
    // index.
    if (index.isValid() && Kind(index.data(PassageList::KindRole).toInt()) == Kind::Entry)
        Q_EMIT entryActivated(index.row());
}

void PassageList::keyPressEvent(QKeyEvent* event) {
    // Enter and Return are consumed here and never reach QListView; every other key keeps the
    // default navigation.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void PassageList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Passages wrap to the width, so every entry's height follows it.
    scheduleDelayedItemsLayout();
}
