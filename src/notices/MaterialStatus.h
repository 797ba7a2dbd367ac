#pragma once

#include "platform/Html.h"
#include "platform/ui/Screen.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTimer>

class Label;
class PullToRefresh;
class QStackedWidget;
class ResponsiveGrid;
class ScrollPage;

// The study-material dispatch status pages as a grid of coloured tiles.
// "Retry", pull-to-refresh, F5 and Ctrl+R load it again.
class MaterialStatus final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaterialStatus)
public:
    explicit MaterialStatus(QWidget* parent = nullptr);

    void fetchData();
    // The tile colour for a 0-based position: five light shades in turn.
    static QColor getColorForMonth(int index);
    // Columns for the width available to the grid: 4 over 600 px, else 2.
    static int columnsForWidth(int width);
    // Width-to-height ratio of a tile at that width.
    static qreal tileRatioForWidth(int width);

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QList<LinkEntry>& entries() const { return m_entries; }
    ResponsiveGrid* grid() const { return m_grid; }
    PullToRefresh* pullToRefresh() const { return m_pull; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContent();
    QWidget* buildGridItem(int index);
    void redraw();
    // Adds the next batch of tiles, then queues the rest.
    void addTiles();

    // Tiles made in one turn of the event loop: a row of a wide window, so the turn stays
    // within a frame even while the page is first shown; the next rows follow a frame apart.
    static constexpr int tileBatch = 4;

    bool m_loading = true;
    QString m_error;
    QList<LinkEntry> m_entries;
    QStackedWidget* m_stack;
    Label* m_errorLabel;
    ScrollPage* m_page;
    ResponsiveGrid* m_grid;
    PullToRefresh* m_pull;
    QTimer m_moreTiles; // the next batch of tiles, in a later turn of the event loop
};
