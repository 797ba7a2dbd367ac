#pragma once

#include <QPointer>
#include <QWidget>

class Navigator;
class QVariantAnimation;
class Scrim;

// Base of everything that floats over the screens (dialogs, bottom sheets, the
// drawer). An overlay is a child of the Navigator covering it whole, draws a
// scrim, registers itself so Navigator::back() closes it first, and is deleted
// after it closes. Overlays are created hidden; call open().
// Modal for the keyboard and readers too: opening moves the focus to its first control, Tab cycles
// inside it, readers see only it, and closing gives the focus back to the control that had it.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // `anyWidgetInWindow` finds the Navigator (Navigator::of); without one the
    // overlay covers that widget's window instead.
    explicit Overlay(QWidget* anyWidgetInWindow);
    ~Overlay() override;

    void open();
    // Closes (animated) and deletes later; emits closed once.
    void close();
    bool isClosing() const { return m_closing; }

    // Whether back/Escape/outside click may close it (default true).
    void setDismissible(bool dismissible);
    bool isDismissible() const { return m_dismissible; }
    // Whether a click on the scrim closes it (default: follows isDismissible()).
    void setDismissibleByOutsideClick(bool dismissible);
    bool isDismissibleByOutsideClick() const;

    // The back action: closes when dismissible (through dismissed()). Returns true
    // either way, because a modal overlay swallows the back action.
    virtual bool handleBack();

Q_SIGNALS:
    // Closed by back, Escape or an outside click, not by one of its own buttons.
    void dismissed();
    // Closed for whatever reason; emitted once, before deletion.
    void closed();

protected:
    // Lay out the panel inside rect() (called on open and on every resize).
    virtual void layoutPanel() = 0;
    // The panel's rectangle, so clicks outside it count as outside clicks.
    virtual QRect panelRect() const = 0;
    // 0 (closed) .. 1 (open); subclasses move/fade their panel from it.
    virtual void setProgress(qreal progress);
    qreal progress() const { return m_progress; }
    // Closes through the dismissal path (emits dismissed, then closes).
    void dismiss();
    // Where the keyboard starts when the overlay opens: one of its Tab stops (default the first).
    virtual QWidget* firstFocus(const QList<QWidget*>& stops) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    QWidget* host() const { return m_host; }

private:
    void animateTo(qreal target);
    QList<QWidget*> tabStops() const;

    QWidget* m_host;
    QPointer<QWidget> m_opener;
    Scrim* m_scrim;
    QVariantAnimation* m_animation;
    qreal m_progress = 0;
    bool m_dismissible = true;
    int m_outsideClick = -1; // -1: follow m_dismissible
    bool m_closing = false;
    bool m_pressOutside = false;
};
