#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QEvent;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The rows of a long list, made as the viewport reaches them, so a list of
// thousands paints and filters within a frame: rows exist for what is seen and
// about a screenful below it, and scrolling towards the end makes the next batch.
// Assistive technology sees the content as a list and each row as one of its
// items, named like the row.
//
//   m_rows = new LazyRows(page, page->contentLayout());
//   m_rows->show(int(entries.size()), [this](int i) { return makeCard(entries[i]); });
class LazyRows final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LazyRows)
public:
    using MakeRow = std::function<QWidget*(int index)>;
    // Rows made at a time: about what a window shows. Until a screenful below the
    // visible part exists, the next batch follows in a later turn of the event
    // loop, so no single turn does much.
    static constexpr int batch = 8;

    // `column` lays out `area`'s content (the widget that owns this); the rows
    // take all of it, then a stretch.
    LazyRows(QScrollArea* area, QVBoxLayout* column);

    // Replaces every row (the old ones are hidden at once and deleted after the
    // current event, so a row may call this from its own click): `count` rows, row
    // `index` made by `makeRow(index)` when the viewport comes near it.
    void show(int count, MakeRow makeRow);
    int count() const { return m_count; }
    int made() const { return m_made; }
    // Makes every row up to `index` (clamped), e.g. to reach it without scrolling.
    void makeUpTo(int index);
    // The row at `index` as made by `makeRow`, or null while it is not made.
    QWidget* row(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropRows();
    void makeMoreIfNeeded();
    void makeRows(int upTo);

    QScrollArea* m_area;
    QVBoxLayout* m_column;
    MakeRow m_makeRow;
    QTimer m_more; // the next look at whether more rows are needed
    int m_count = 0;
    int m_made = 0;
};
