#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/ui/Screen.h"
class QStackedLayout;

// The one navigation stack of a generation. Everything a generation shows
// (screens, dialogs, sheets, drawers, message bars) is a child of it, so
// deleting it closes them all at once.
class Navigator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)
public:
    explicit Navigator(QWidget* parent = nullptr);

    // The navigator that holds `widget` (walks up the parents); null if none.
    static Navigator* of(const QWidget* widget);
    // Where floating things (overlays, message bars) attach: the navigator that
    // holds `anyWidgetInWindow`, else that widget's window; null for null.
    static QWidget* hostFor(QWidget* anyWidgetInWindow);

    // Shows `screen` with the focus on its first useful control (its search field, else its first
    // control below the title bar).
    void push(Screen* screen);
    // Builds a screen with `make` as a child of this navigator and pushes it. A screen built without a
    // parent is styled while it is built and again, with everything in it, when push() moves it here.
    Screen* pushNew(const std::function<Screen*()>& make);
    template <typename S, typename... Args> S* pushNew(Args&&... args) {
        return static_cast<S*>(pushNew([&]() -> Screen* { return new S(std::forward<Args>(args)...); }));
    }
    // Closes the top screen (never the bottom one). Deleted later. The focus goes back to the control
    // that opened it.
    void pop();
    // Puts `screen` in place of the top screen.
    void replace(Screen* screen);
    // Builds a screen of type S as a child of this navigator (see pushNew) and puts it in place of the top one.
    template <typename S, typename... Args> S* replaceNew(Args&&... args) {
        auto* screen = static_cast<S*>(buildHere([&]() -> Screen* { return new S(std::forward<Args>(args)...); }));
        replace(screen);
        return screen;
    }

    // The window's back action: closes the topmost overlay (dialog, sheet,
    // drawer) if one is open and dismissible, else asks the top screen and pops it if it agrees.
    // Returns whether anything closed or handled it.
    bool back();

    Screen* top() const;
    int depth() const;
    // Position of `screen` on the stack (0 = bottom), -1 when not on it.
    int indexOf(const Screen* screen) const;

    // Overlays register themselves so `back` reaches them first; while one is open, readers see
    // only the topmost.
    void addOverlay(QWidget* overlay);
    void removeOverlay(QWidget* overlay);
    QWidget* topOverlay() const;

Q_SIGNALS:
    void topChanged(Screen* top);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Escape, Alt+Left, the Back key and the mouse back button anywhere in the
    // window go back; Ctrl+F focuses the top screen's SearchField; F5/Ctrl+R
    // refresh its PullToRefresh.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs `make` while new screens take this navigator as their parent.
    Screen* buildHere(const std::function<Screen*()>& make);
    bool ownsEvent(QObject* watched) const;
    void showTop();
    void focusFirstControl(Screen* screen);
    void overlaysChanged();

    QStackedLayout* m_layout;
    QList<QPointer<Screen>> m_stack;
    QList<QPointer<QWidget>> m_overlays;
    // Per screen on the stack, the control that had the focus when a screen was pushed over it.
    QHash<const Screen*, QPointer<QWidget>> m_openers;
};
