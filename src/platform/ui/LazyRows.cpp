#include "platform/ui/LazyRows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const char* const listProperty = "tavrinLazyList";

// Holds one row so the row keeps its own role (a card is a button) while the
// list announces an item around it.
class ListItem final : public QWidget {
public:
    explicit ListItem(QWidget* row) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
        setAccessibleName(row->accessibleName());
    }
    QWidget* row() const { return layout()->itemAt(0)->widget(); }
};

QAccessibleInterface* listAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (dynamic_cast<ListItem*>(widget))
        return new QAccessibleWidget(widget, QAccessible::ListItem);
    if (className == QLatin1String("QWidget") && widget->property(listProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::List);
    return nullptr;
}

} // namespace

LazyRows::LazyRows(QScrollArea* area, QVBoxLayout* column)
    : QObject(column->parentWidget())
    , m_area(area)
    , m_column(column) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(listAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    column->parentWidget()->setProperty(listProperty, true);
    // A timer, not a queued call: queued calls posted while posted events are being
    // handled run in the same pass, so batch after batch would follow without the
    // window drawing or taking a key in between. Rows are also never added while the
    // layout is being worked out.
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &LazyRows::makeMoreIfNeeded);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, &m_more, qOverload<>(&QTimer::start));
    connect(bar, &QScrollBar::rangeChanged, &m_more, qOverload<>(&QTimer::start));
    area->viewport()->installEventFilter(this);
}

void LazyRows::show(int count, MakeRow makeRow) {
    dropRows();
    m_makeRow = std::move(makeRow);
    m_count = count;
    m_made = 0;
    m_column->addStretch();
    makeRows(batch - 1);
    m_more.start();
}

void LazyRows::dropRows() {
    // Hidden and out of the layout at once, deleted once the current event is over (a row
    // may have sent the click that asked for new rows). They are not taken out of the tree:
    // under the application's style sheet a widget that changes parent is styled again,
    // with everything inside it, which cost a filtered list more than making its new rows.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

void LazyRows::makeUpTo(int index) {
    makeRows(index);
}

QWidget* LazyRows::row(int index) const {
    if (index < 0 || index >= m_made)
        return nullptr;
    return static_cast<ListItem*>(m_column->itemAt(index)->widget())->row();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        m_more.start();
    return QObject::eventFilter(watched, event);
}

void LazyRows::makeMoreIfNeeded() {
    // A hidden list is not laid out, so its scroll range says nothing; showing it looks again.
    if (!m_area->viewport()->isVisible())
        return;
    // Less than a screenful left below what is seen: the next batch.
    const QScrollBar* bar = m_area->verticalScrollBar();
    if (m_made < m_count && bar->maximum() - bar->value() < m_area->viewport()->height()) {
        makeRows(m_made + batch - 1);
        // Looked at again once laid out: rows that do not fill the viewport change no
        // scroll range, yet more are needed.
        m_more.start();
    }
}

void LazyRows::makeRows(int upTo) {
    const int last = std::min(upTo, m_count - 1);
    if (m_made > last)
        return;
    // Showing a widget lays out its parent again: the column is laid out once for the batch,
    // and each item is shown at the column's width, so wrapped text is not laid out at a
    // width it never has.
    m_column->setEnabled(false);
    const int width = m_column->contentsRect().width();
    const bool visible = m_column->parentWidget()->isVisible();
    for (; m_made <= last; ++m_made) {
        auto* item = new ListItem(m_makeRow(m_made));
        m_column->insertWidget(m_made, item);
        // A list not laid out yet has no width to give.
        if (width > 0)
            item->resize(width, item->height());
        // Shown now, not after the layout's queued show: a replaced list is usable at once.
        // Rows of a list not shown yet appear with it; showing them now would style them
        // before the screen reaches its window, where they are styled again.
        if (visible)
            item->show();
    }
    m_column->setEnabled(true);
    if (visible)
        m_column->activate();
}
