#pragma once

#include <QList>
#include <QWidget>
#include <functional>

// Lays out widgets (usually Cards) in N columns where N = columnsFor(width), the
// width being the grid's own width including its margins. Cells are equal
// width; row height is the tallest heightForWidth/sizeHint in the row, and at
// least the cell width divided by setAspectRatio (width/height) when that is
// set. The grid does not scroll; it reports its height for a width so a
// ScrollPage scrolls it.
//
//   auto* grid = new ResponsiveGrid(this);
//   grid->setColumnsFunction([](int width) { return width > 600 ? 4 : 2; });
//   grid->addWidget(card);
class ResponsiveGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveGrid)
public:
    explicit ResponsiveGrid(QWidget* parent = nullptr);

    void setColumnsFunction(std::function<int(int width)> columnsFor);
    // Width-to-height ratio of every cell, grown where the content needs more; 0 (default) = natural height.
    void setAspectRatio(qreal widthToHeight);
    void setSpacing(int spacing); // default 16
    void setMargins(int margins); // default 0

    // The grid takes ownership.
    void addWidget(QWidget* widget);
    // Adds several at once, laid out once.
    void addWidgets(const QList<QWidget*>& widgets);
    // Deletes every widget in the grid.
    void clear();
    int count() const { return int(m_items.size()); }
    QWidget* widgetAt(int index) const;

    int columnCount() const; // for the current width
    int columnsForWidth(int width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    QList<int> rowHeights(int width, int columns, int cellWidth) const;

    std::function<int(int)> m_columnsFor;
    QList<QWidget*> m_items;
    qreal m_aspect = 0;
    int m_spacing = 16;
    int m_margins = 0;
};
