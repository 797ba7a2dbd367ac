#pragma once

#include <QPointer>
#include <QWidget>

#include <QAbstractScrollArea>
class Spinner;

// Wraps a scrolling view (QScrollArea, QListView, ScrollPage...) and adds
// pull-to-refresh: dragging down past the top with the mouse, a touchpad or
// wheel overscroll at the top, F5 or Ctrl+R (when its screen is on top) emit
// refreshRequested and show a small spinner until the owner calls finish().
//
//   auto* pull = new PullToRefresh(scrollPage, this);
//   connect(pull, &PullToRefresh::refreshRequested, this, [this] { fetchData(); });
//   ... when loaded: pull->finish();
class PullToRefresh final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullToRefresh)
public:
    // Takes ownership of `area` and places it inside itself.
    explicit PullToRefresh(QAbstractScrollArea* area, QWidget* parent = nullptr);

    QAbstractScrollArea* area() const { return m_area; }
    bool isRefreshing() const { return m_refreshing; }

    // Starts a refresh as if the user pulled (no-op while one is running).
    void refresh();
    // Ends the refresh and hides the spinner.
    void finish();

    // How far (px) a drag must pull past the top to trigger.
    static constexpr int threshold = 72;

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setPull(int pull);
    bool atTop() const;

    QPointer<QAbstractScrollArea> m_area;
    QWidget* m_indicator;
    Spinner* m_spinner;
    bool m_refreshing = false;
    int m_pull = 0;
    int m_dragStartY = -1;
    int m_wheelOverscroll = 0;
};
