/*
 * Places its children itself instead of through a QLayout. It keeps an ordered item list and calls
 * setGeometry on each item in relayout(), which runs after every setting change, resize, layout
 * request or removal. rowHeights() is shared by heightForWidth() and relayout(), so the height
 * reported to the parent matches where items are put. The grid owns items by parenting them. A
 * child deleted elsewhere is dropped from the list on ChildRemoved.
 */
#include "platform/ui/ResponsiveGrid.h"

#include <QChildEvent>
#include <QEvent>

ResponsiveGrid::ResponsiveGrid(QWidget* parent)
    : QWidget(parent)
    , m_columnsFor([](int) { return 2; }) {
    setObjectName(QStringLiteral("responsiveGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height-for-width on, a parent layout asks the height for each width the grid may get.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ResponsiveGrid::setColumnsFunction(std::function<int(int width)> columnsFor) {
    m_columnsFor = std::move(columnsFor);
    updateGeometry();
    relayout();
}

void ResponsiveGrid::setAspectRatio(qreal widthToHeight) {
    m_aspect = widthToHeight;
    updateGeometry();
    relayout();
}

void ResponsiveGrid::setSpacing(int spacing) {
    m_spacing = spacing;
    updateGeometry();
    relayout();
}

void ResponsiveGrid::setMargins(int margins) {
    m_margins = margins;
    updateGeometry();
    relayout();
}

void ResponsiveGrid::addWidget(QWidget* widget) {
    addWidgets({widget});
}

void ResponsiveGrid::addWidgets(const QList<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
        // Null widgets and widgets already in the grid are skipped, so a repeated add keeps the
        // original place.
        if (!widget || m_items.contains(widget))
            continue;
        widget->setParent(this);
        m_items.append(widget);
        // A child added to an already visible widget stays hidden unless shown.
        widget->show();
    }
    updateGeometry();
    relayout();
}

void ResponsiveGrid::clear() {
    // The list is copied and emptied first, so the ChildRemoved events from these deletes find
    // nothing left to remove.
    const auto items = m_items;
    m_items.clear();
    for (QWidget* widget : items)
        delete widget;
    // With no items the height shrinks to twice the margins; there is nothing to place.
    updateGeometry();
}

QWidget* ResponsiveGrid::widgetAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

int ResponsiveGrid::columnCount() const {
    return columnsForWidth(width());
}

int ResponsiveGrid::columnsForWidth(int width) const {
    // Clamped to at least 1, so a function returning 0 or less cannot cause a division by zero.
    // With no function set, one column is used.
    return qMax(1, m_columnsFor ? m_columnsFor(width) : 1);
}

bool ResponsiveGrid::hasHeightForWidth() const {
    return true;
}

QList<int> ResponsiveGrid::rowHeights(int width, int columns, int cellWidth) const {
    Q_UNUSED(width)
    QList<int> heights;
    for (int start = 0; start < m_items.size(); start += columns) {
        // The aspect ratio gives the least height; a cell whose content needs more (a title wrapped to more
        // lines at a narrow width) makes its row taller rather than cut the content off.
        int rowHeight = m_aspect > 0 ? qRound(cellWidth / m_aspect) : 0;
        for (int i = start; i < qMin(int(m_items.size()), start + columns); ++i) {
            const QWidget* item = m_items[i];
            // Each item gives its heightForWidth where it supports one, else its size hint, and
            // never less than its minimum size hint.
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->sizeHint().height();
            rowHeight = qMax(rowHeight, qMax(h, item->minimumSizeHint().height()));
        }
        heights.append(rowHeight);
    }
    return heights;
}

int ResponsiveGrid::heightForWidth(int width) const {
    const int columns = columnsForWidth(width);
    // At width 616, no margins, spacing 16 and 4 columns: (616 - 48) / 4 = 142. Widths too narrow
    // for the gaps give 0.
    const int cellWidth = qMax(0, (width - 2 * m_margins - (columns - 1) * m_spacing) / columns);
    const QList<int> heights = rowHeights(width, columns, cellWidth);
    int total = 2 * m_margins;
    for (int h : heights)
        total += h;
    if (!heights.isEmpty())
        total += int(heights.size() - 1) * m_spacing;
    return total;
}

QSize ResponsiveGrid::sizeHint() const {
    // Before the first resize the width is 0, so the hint assumes 400.
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize ResponsiveGrid::minimumSizeHint() const {
    // A zero minimum lets the grid shrink to any width; the columns function then decides how many
    // columns fit.
    return {0, 0};
}

void ResponsiveGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool ResponsiveGrid::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A child whose size hint changed posts a layout request, so row heights are measured
        // again.
        updateGeometry();
        relayout();
    } else if (event->type() == QEvent::ChildRemoved) {
        // A card deleted by its owner leaves the grid. The child is already
        // past its QWidget destructor here, so it is compared as a QObject only.
        const QObject* child = static_cast<QChildEvent*>(event)->child();
        // removeIf returns how many entries it removed, so only a tracked item causes a relayout.
        if (m_items.removeIf([child](const QWidget* item) { return item == child; }) > 0) {
            updateGeometry();
            relayout();
        }
    }
    return QWidget::event(event);
}

void ResponsiveGrid::relayout() {
    const int columns = columnCount();
    const int cellWidth = qMax(0, (width() - 2 * m_margins - (columns - 1) * m_spacing) / columns);
    const QList<int> heights = rowHeights(width(), columns, cellWidth);
    int y = m_margins;
    for (int row = 0; row < heights.size(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            // The last row may hold fewer cells than columns.
            if (index >= m_items.size())
                break;
            // x is margins + column * (cellWidth + spacing). Every cell in a row shares that row's
            // height.
            m_items[index]->setGeometry(m_margins + column * (cellWidth + m_spacing), y, cellWidth, heights[row]);
        }
        y += heights[row] + m_spacing;
    }
}
