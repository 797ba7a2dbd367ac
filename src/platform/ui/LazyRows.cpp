#include "platform/ui/LazyRows.h"

#include "platform/ui/ClearLayout.h"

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
    // Queued: rows are never added while the layout is being worked out.
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyRows::makeMoreIfNeeded, Qt::QueuedConnection);
    connect(bar, &QScrollBar::rangeChanged, this, &LazyRows::makeMoreIfNeeded, Qt::QueuedConnection);
    area->viewport()->installEventFilter(this);
}

void LazyRows::show(int count, MakeRow makeRow) {
    clearLayout(m_column);
    m_makeRow = std::move(makeRow);
    m_count = count;
    m_made = 0;
    m_column->addStretch();
    makeRows(batch - 1);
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
    if (event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &LazyRows::makeMoreIfNeeded, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void LazyRows::makeMoreIfNeeded() {
    // Less than a screenful left below what is seen: the next batch.
    const QScrollBar* bar = m_area->verticalScrollBar();
    if (m_made < m_count && bar->maximum() - bar->value() < m_area->viewport()->height())
        makeRows(m_made + batch - 1);
}

void LazyRows::makeRows(int upTo) {
    const int last = std::min(upTo, m_count - 1);
    for (; m_made <= last; ++m_made) {
        auto* item = new ListItem(m_makeRow(m_made));
        m_column->insertWidget(m_made, item);
        // Shown now, not after the layout's queued show: a replaced list is usable at once.
        item->show();
    }
}
