/*
 * Gives the kit's hand-drawn widgets a presence for screen readers through a Qt accessibility
 * factory. The setters store role, expanded, selected and decoration marks as dynamic properties
 * on widgets or actions. The factory, installed once, picks an interface from those marks, and the
 * interfaces read the properties each time a reader asks, so they hold no state of their own. A
 * Navigator with a visible overlay shows readers that overlay alone.
 */
#include "platform/ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QAction>
#include <QToolButton>
#include <QWidget>

#include "platform/ui/Navigator.h"

namespace {

// Dynamic property names shared by the setters and the interfaces; a misspelt name silently reads
// as unset.
constexpr const char* roleKey = "tavrinAccessibleRole";
constexpr const char* expandedKey = "tavrinAccessibleExpanded";
constexpr const char* selectedKey = "tavrinAccessibleSelected";
constexpr const char* decorationKey = "tavrinDecoration";

// Only these roles get a press action; any other role gets none.
bool isPressable(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        return true;
    default:
        return false;
    }
}

// A hand-drawn control: its role, states and press action come from what the kit set on it.
class ControlInterface final : public QAccessibleWidget {
public:
    explicit ControlInterface(QWidget* widget)
        : QAccessibleWidget(widget) {}

    // The property is valid whenever this interface exists, because the factory creates it only
    // for widgets carrying roleKey.
    QAccessible::Role role() const override { return QAccessible::Role(widget()->property(roleKey).toInt()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Left unset, the widget is neither expandable nor collapsed; once set, it is either
        // expanded or collapsed, never both.
        if (const QVariant expanded = widget()->property(expandedKey); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !expanded.toBool();
        }
        if (const QVariant selected = widget()->property(selectedKey); selected.isValid()) {
            // Selection is reported both ways, as selected and as checked.
            state.selectable = true;
            state.selected = selected.toBool();
            state.checkable = true;
            state.checked = selected.toBool();
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled control offers no press, matching doAction, which refuses it too.
        if (isPressable(role()) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && isPressable(role()) && widget()->isEnabled()) {
            // Buttons are clicked as a user would click them; any other widget needs an invokable
            // activate, or the call does nothing.
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                button->click();
            else
                QMetaObject::invokeMethod(widget(), "activate");
        } else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

// While a dialog, sheet or drawer is open, a reader sees only it: what lies behind is out of reach for
// the keyboard too.
class NavigatorInterface final : public QAccessibleWidget {
public:
    explicit NavigatorInterface(Navigator* navigator)
        : QAccessibleWidget(navigator, QAccessible::Pane) {}

    int childCount() const override { return overlay() ? 1 : QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override {
        if (QWidget* shown = overlay())
            return index == 0 ? QAccessible::queryAccessibleInterface(shown) : nullptr;
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (QWidget* shown = overlay())
            return child && child->object() == shown ? 0 : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QWidget* overlay() const {
        // topOverlay may be set but hidden, and only a visible one narrows the tree: with an
        // overlay shown, childCount() is 1, child(0) is the overlay and child(1) is null.
        QWidget* top = static_cast<Navigator*>(widget())->topOverlay();
        return top && top->isVisible() ? top : nullptr;
    }
};

// The icon drawn at the start of a search or sign-in field: a picture, not a button.
class DecorationInterface final : public QAccessibleWidget {
public:
    explicit DecorationInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic) {}
    // No name and no actions, so a reader does not present the icon as something to press.
    QString text(QAccessible::Text) const override { return {}; }
    QStringList actionNames() const override { return {}; }
};

bool isDecoration(QObject* object) {
    auto* button = qobject_cast<QToolButton*>(object);
    return button && button->defaultAction() && button->defaultAction()->property(decorationKey).toBool();
}

QAccessibleInterface* kitInterfaces(const QString&, QObject* object) {
    // Returning null leaves the object to Qt's own factories.
    if (!object || !object->isWidgetType())
        return nullptr;
    // Order matters: a decoration is recognised before the role test, and a Navigator gets its own
    // interface even if it carries a role.
    if (isDecoration(object))
        return new DecorationInterface(static_cast<QWidget*>(object));
    if (auto* navigator = qobject_cast<Navigator*>(object))
        return new NavigatorInterface(navigator);
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(roleKey).isValid())
        return new ControlInterface(widget);
    return nullptr;
}

// Stores a state the interface reads, and tells readers when it changed.
void setFlag(QWidget* widget, const char* key, bool value, QAccessible::State changed) {
    const QVariant before = widget->property(key);
    widget->setProperty(key, value);
    // Only a change to an earlier value is announced: the first setExpanded(w, true) is silent,
    // and a following setExpanded(w, false) sends the event.
    if (before.isValid() && before.toBool() != value) {
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

namespace Accessibility {

void install() {
    // A static is initialised only once, so the factory is installed a single time however often
    // install() runs.
    static const bool installed = [] {
        QAccessible::installFactory(kitInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}

void setRole(QWidget* widget, QAccessible::Role role) {
    install();
    widget->setProperty(roleKey, int(role));
}

void setDecoration(QAction* action) {
    install();
    action->setProperty(decorationKey, true);
}

void setExpanded(QWidget* widget, bool expanded) {
    QAccessible::State changed;
    // Both bits are marked as changed, since switching expanded always flips collapsed too.
    changed.expanded = true;
    changed.collapsed = true;
    setFlag(widget, expandedKey, expanded, changed);
}

void setSelected(QWidget* widget, bool selected) {
    QAccessible::State changed;
    // Both bits are marked as changed, since the interface reports selection as selected and as
    // checked.
    changed.selected = true;
    changed.checked = true;
    setFlag(widget, selectedKey, selected, changed);
}

void announce(QWidget* widget) {
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace Accessibility
