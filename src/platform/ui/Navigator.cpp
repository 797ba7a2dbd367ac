/*
 * Keeps a stack of screens, shown one at a time in a stacked layout, and a list of overlays that
 * get the back action first. push, pop and replace change the stack and then call showTop, which
 * drops deleted entries, makes the top screen current and emits topChanged. Both lists hold
 * QPointers, so a screen or overlay deleted elsewhere becomes a null entry that every reader
 * skips. An application-wide event filter turns back keys, the mouse back button and the search
 * and refresh shortcuts into calls on the top overlay or screen.
 */
#include "platform/ui/Navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTimer>

#include "platform/ui/Accessibility.h"

#include "platform/ui/Overlay.h"
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TitleBar.h"

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("navigator"));
    Accessibility::install();
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The back keys and the mouse back button must work whichever child has the
    // focus or the pointer, so the navigator watches the application's input.
    qApp->installEventFilter(this);
}

Navigator* Navigator::of(const QWidget* widget) {
    // The walk starts at the widget itself, so a Navigator passed in returns itself.
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    }
    return nullptr;
}

QWidget* Navigator::hostFor(QWidget* anyWidgetInWindow) {
    if (Navigator* navigator = of(anyWidgetInWindow))
        return navigator;
    return anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr;
}

void Navigator::push(Screen* screen) {
    // A screen already on the stack is ignored, so one screen never appears twice.
    if (!screen || indexOf(screen) >= 0)
        return;
    if (Screen* below = top()) {
        QWidget* focused = QApplication::focusWidget();
        // The focused control is remembered only if it lies inside the screen being covered, so
        // that pop can return focus to it; otherwise null is stored.
        m_openers.insert(below, below->isAncestorOf(focused) ? focused : nullptr);
    }
    m_stack.append(screen);
    m_layout->addWidget(screen);
    showTop();
    // After the screen has laid itself out, so its controls are visible.
    QTimer::singleShot(0, screen, [this, screen] {
        if (top() == screen && (isAncestorOf(QApplication::focusWidget()) || isActiveWindow()) && !topOverlay())
            focusFirstControl(screen);
    });
}

Screen* Navigator::buildHere(const std::function<Screen*()>& make) {
    // The guard lasts only until make returns, so only screens built during this call take this
    // navigator as their parent.
    const NewScreenParent parent(this);
    return make();
}

Screen* Navigator::pushNew(const std::function<Screen*()>& make) {
    Screen* screen = buildHere(make);
    push(screen);
    return screen;
}

void Navigator::pop() {
    // Deleted screens are dropped first, so the size check counts only live screens; with one or
    // none left, nothing is popped.
    m_stack.removeAll(nullptr);
    if (m_stack.size() <= 1)
        return;
    QPointer<Screen> old = m_stack.takeLast();
    m_openers.remove(old);
    showTop();
    if (Screen* shown = top()) {
        // The popped screen's own entry has already been removed. Taking the revealed screen's
        // entry gives focus back to the control that opened the popped screen, provided that
        // control still exists, is visible and is enabled.
        const QPointer<QWidget> opener = m_openers.take(shown);
        if (opener && opener->isVisible() && opener->isEnabled())
            opener->setFocus(Qt::OtherFocusReason);
        else if (isActiveWindow())
            focusFirstControl(shown);
    }
    // The old screen leaves the layout only after the new top is shown. deleteLater lets a pop
    // started from inside the old screen return before that screen is destroyed.
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

void Navigator::replace(Screen* screen) {
    if (!screen || indexOf(screen) >= 0)
        return;
    m_stack.removeAll(nullptr);
    // On an empty stack, replace behaves like push.
    if (m_stack.isEmpty()) {
        push(screen);
        return;
    }
    QPointer<Screen> old = m_stack.takeLast();
    // Unlike pop, replace restores no opener; the new screen gets the focus only through showTop.
    m_openers.remove(old);
    m_stack.append(screen);
    m_layout->addWidget(screen);
    showTop();
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

bool Navigator::back() {
    // Overlays come first. A known Overlay decides for itself; any other registered widget is
    // unregistered and closed.
    if (QWidget* overlay = topOverlay()) {
        if (auto* known = qobject_cast<Overlay*>(overlay))
            return known->handleBack();
        removeOverlay(overlay);
        overlay->close();
        return true;
    }
    Screen* screen = top();
    if (!screen)
        return false;
    if (!screen->handleBackRequest())
        return true; // the screen handled it itself (left search or selection mode)
    if (depth() <= 1)
        return false; // the bottom screen stays for the whole generation
    pop();
    return true;
}

Screen* Navigator::top() const {
    // The search runs from the end, so null entries left by deleted screens are skipped.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

int Navigator::depth() const {
    return int(std::count_if(m_stack.cbegin(), m_stack.cend(), [](const QPointer<Screen>& s) { return !s.isNull(); }));
}

int Navigator::indexOf(const Screen* screen) const {
    // Only live entries are counted, so positions match the stack after showTop has dropped the
    // nulls.
    int index = 0;
    for (const auto& entry : m_stack) {
        if (!entry)
            continue;
        if (entry == screen)
            return index;
        ++index;
    }
    return -1;
}

void Navigator::addOverlay(QWidget* overlay) {
    // Nulls are pruned and duplicates are ignored, and screen readers are notified only when an
    // overlay was really added.
    m_overlays.removeAll(nullptr);
    if (overlay && !m_overlays.contains(overlay)) {
        m_overlays.append(overlay);
        overlaysChanged();
    }
}

void Navigator::removeOverlay(QWidget* overlay) {
    // The removal is checked before the nulls are pruned, so removing an overlay that was never
    // registered sends no accessibility event.
    const bool removed = m_overlays.removeAll(overlay) > 0;
    m_overlays.removeAll(nullptr);
    if (removed)
        overlaysChanged();
}

void Navigator::overlaysChanged() {
    // Readers fetch the children again: an open overlay hides what lies behind it.
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void Navigator::focusFirstControl(Screen* screen) {
    // A visible, enabled search field wins. Otherwise the focus chain is walked from the screen
    // for the first tab-focusable, enabled, visible descendant outside any TitleBar, falling back
    // to the first such control inside a title bar.
    const auto fields = screen->findChildren<SearchField*>();
    for (SearchField* field : fields) {
        if (field->isVisibleTo(screen) && field->isEnabled()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QWidget* inTitleBar = nullptr;
    QWidget* widget = screen;
    // The counter caps the walk in case the focus chain never leads back to the screen.
    for (int guard = 0; guard < 10000; ++guard) {
        widget = widget->nextInFocusChain();
        if (widget == screen)
            break;
        if (!screen->isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
            !widget->isVisibleTo(screen))
            continue;
        bool titleBar = false;
        // Every ancestor up to the screen is checked, so a control nested deep inside a TitleBar
        // still counts as being in it.
        for (QWidget* up = widget; up && up != screen; up = up->parentWidget())
            titleBar = titleBar || qobject_cast<TitleBar*>(up);
        if (!titleBar) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!inTitleBar)
            inTitleBar = widget;
    }
    if (inTitleBar)
        inTitleBar->setFocus(Qt::OtherFocusReason);
}

QWidget* Navigator::topOverlay() const {
    for (auto it = m_overlays.crbegin(); it != m_overlays.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Overlays cover the whole navigator and are resized with it.
    for (const auto& overlay : std::as_const(m_overlays)) {
        if (overlay)
            overlay->setGeometry(rect());
    }
}

bool Navigator::ownsEvent(QObject* watched) const {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Popups (menus, completers) are windows of their own and keep their keys.
    return widget == this || (isAncestorOf(widget) && widget->window() == window());
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat is ignored, so holding Escape closes one level rather than several.
        if (key->isAutoRepeat() || !ownsEvent(watched))
            return false;
        // The keypad modifier is masked out, so a keypad Left with Alt still matches Alt+Left;
        // Key_Back matches with any modifiers.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool isBack = (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
                            (key->key() == Qt::Key_Left && mods == Qt::AltModifier) || key->key() == Qt::Key_Back;
        if (isBack) {
            back();
            // A back key is always consumed, even when back() finds nothing to close.
            return true;
        }
        // Ctrl+F and the refresh keys are left alone while an overlay is open or no screen is
        // shown.
        if (topOverlay() || !top())
            return false;
        if (key->key() == Qt::Key_F && mods == Qt::ControlModifier) {
            const auto fields = top()->findChildren<SearchField*>();
            for (SearchField* field : fields) {
                if (field->isVisible() && field->isEnabled()) {
                    field->setFocus(Qt::ShortcutFocusReason);
                    field->selectAll();
                    return true;
                }
            }
            // With no usable search field, the key passes on to the focused widget.
            return false;
        }
        if ((key->key() == Qt::Key_F5 && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_R && mods == Qt::ControlModifier)) {
            const auto pulls = top()->findChildren<PullToRefresh*>();
            for (PullToRefresh* pull : pulls) {
                if (pull->isVisible()) {
                    pull->refresh();
                    return true;
                }
            }
            return false;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Both the press and the double-click of the back button are swallowed, but only the press
        // goes back, so a quick double press goes back once.
        if (mouse->button() == Qt::BackButton && ownsEvent(watched)) {
            if (event->type() == QEvent::MouseButtonPress)
                back();
            return true;
        }
    }
    return false;
}

void Navigator::showTop() {
    m_stack.removeAll(nullptr);
    Screen* screen = top();
    if (!screen)
        return;
    // The focus is read before the switch, because changing the current widget can move the focus.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    m_layout->setCurrentWidget(screen);
    // The new top takes the focus only if the navigator held it or the window is active, so an
    // inactive window with the focus elsewhere is left alone.
    if (hadFocus || isActiveWindow())
        screen->setFocus(Qt::OtherFocusReason);
    Q_EMIT topChanged(screen);
}
