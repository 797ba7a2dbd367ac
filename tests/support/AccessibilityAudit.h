#pragma once

#include "platform/ui/Icon.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

// Walks the accessibility tree the way a screen reader sees it (QAccessible interfaces, from a window
// down, visible objects only) and lists what a reader cannot use (header-only: each test is its own
// executable).
//
// - an interactive object (by its role, or because it offers an action other than focus) whose name
//   is empty or an icon-font ligature ("expand_more");
// - a focusable container (a pane, grouping, section, client area): a Tab stop a reader cannot press
//   and, without a name, cannot even say; any other focusable object with nothing to say (an empty
//   label that can take the focus);
// - an enabled interactive object the keyboard cannot reach (no Tab stop: a line-edit action);
// - entries of one kind side by side (three or more buttons whose object names differ only in a
//   number) that are not the items of a list, so a reader cannot say "3 of 9"; and a list item
//   outside a list.
namespace AccessibilityAudit {

struct Finding {
    QString path; // object names from the window down, for the failure message
    QString role;
    QString name;
    QString problem;
};

struct Report {
    int interactive = 0;
    int unnamed = 0;     // interactive with an empty or ligature name
    int misroled = 0;    // focusable containers
    int unreachable = 0; // interactive, enabled, no Tab stop
    int unlisted = 0;    // repeated entries without list semantics
    int listed = 0;      // list items inside a list (for the figures)
    QList<Finding> findings;
};

inline bool isInteractiveRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

inline bool isContainerRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::Pane:
    case QAccessible::Section:
    case QAccessible::LayeredPane:
    case QAccessible::NoRole:
        return true;
    default:
        return false;
    }
}

// Whether `name` is what the icon font draws as one glyph: a ligature name such as "expand_more" or
// "keyboard_return" that a reader would spell out. Snake-case words count even without the font.
inline bool isIconLigature(const QString& name) {
    static const QRegularExpression snakeCase(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)+$"));
    if (snakeCase.match(name).hasMatch())
        return true;
    if (name.size() < 2 || name.contains(QLatin1Char(' ')) || Icon::fontFamily().isEmpty())
        return false;
    QTextLayout layout(name, Icon::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs)
        glyphs += run.glyphIndexes().size();
    return glyphs == 1;
}

inline bool offersAction(QAccessibleInterface* object) {
    QAccessibleActionInterface* actions = object->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    for (const QString& action : names)
        if (action != QAccessibleActionInterface::setFocusAction())
            return true;
    return false;
}

inline QString describe(QAccessibleInterface* object) {
    QObject* owner = object->object();
    QString name = owner ? owner->objectName() : QString();
    if (name.isEmpty() && owner)
        name = QString::fromLatin1(owner->metaObject()->className());
    return name.isEmpty() ? QStringLiteral("?") : name;
}

// What makes entries one kind: the object name without a trailing number ("faqCard3" -> "faqCard").
inline QString entryKind(QAccessibleInterface* object) {
    static const QRegularExpression number(QStringLiteral("\\d+$"));
    QObject* owner = object->object();
    return owner ? owner->objectName().remove(number) : QString();
}

// Repeated entries under `parent` that a reader cannot count: buttons of one kind outside a list,
// list items outside a list.
inline void checkListSemantics(QAccessibleInterface* parent, const QString& path, Report& report) {
    if (parent->role() == QAccessible::List) {
        for (int i = 0; i < parent->childCount(); ++i)
            if (QAccessibleInterface* child = parent->child(i); child && child->role() == QAccessible::ListItem)
                ++report.listed;
        return;
    }
    QHash<QString, int> buttonsOfKind;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (!child || !child->isValid() || child->state().invisible)
            continue;
        if (child->role() == QAccessible::ListItem) {
            ++report.unlisted;
            report.findings.append({path + QLatin1Char('/') + describe(child), QString::number(int(child->role()), 16),
                                    child->text(QAccessible::Name), QStringLiteral("list item outside a list")});
        } else if (child->role() == QAccessible::Button && !entryKind(child).isEmpty())
            ++buttonsOfKind[entryKind(child)];
    }
    for (auto kind = buttonsOfKind.cbegin(); kind != buttonsOfKind.cend(); ++kind) {
        if (kind.value() < 3)
            continue;
        report.unlisted += kind.value();
        report.findings.append(
            {path + QLatin1Char('/') + kind.key() + QStringLiteral("…"), QString::number(int(QAccessible::Button), 16),
             QString(),
             QStringLiteral("%1 entries of one kind without list semantics (List / ListItem)").arg(kind.value())});
    }
}

inline void walk(QAccessibleInterface* object, const QString& path, Report& report, int depth = 0) {
    if (!object || !object->isValid() || depth > 60)
        return;
    const QAccessible::State state = object->state();
    if (state.invisible)
        return;
    const QAccessible::Role role = object->role();
    const QString name = object->text(QAccessible::Name).trimmed();
    const QString here = path + QLatin1Char('/') + describe(object);
    const QString roleName = QString::number(int(role), 16);

    const bool interactive = isInteractiveRole(role) || offersAction(object);
    if (interactive) {
        ++report.interactive;
        if (name.isEmpty() || isIconLigature(name)) {
            ++report.unnamed;
            report.findings.append({here, roleName, name,
                                    name.isEmpty() ? QStringLiteral("interactive without a name")
                                                   : QStringLiteral("named by an icon ligature")});
        }
        if (!state.focusable && !state.disabled) {
            ++report.unreachable;
            report.findings.append({here, roleName, name, QStringLiteral("out of the keyboard's reach")});
        }
    } else if (state.focusable && isContainerRole(role)) {
        ++report.interactive;
        ++report.misroled;
        report.findings.append({here, roleName, name,
                                name.isEmpty() ? QStringLiteral("focusable container without a name")
                                               : QStringLiteral("focusable container a reader cannot press")});
        if (name.isEmpty())
            ++report.unnamed;
    } else if (state.focusable && name.isEmpty() && object->text(QAccessible::Value).isEmpty()) {
        // An empty label that takes the focus: a stop where a reader says nothing.
        ++report.misroled;
        report.findings.append({here, roleName, name, QStringLiteral("focusable with nothing to say")});
    } else if (!name.isEmpty() && isIconLigature(name)) {
        report.findings.append({here, roleName, name, QStringLiteral("named by an icon ligature")});
        ++report.unnamed;
    }

    checkListSemantics(object, here, report);
    for (int i = 0; i < object->childCount(); ++i)
        walk(object->child(i), here, report, depth + 1);
}

inline Report audit(QWidget* window) {
    Report report;
    walk(QAccessible::queryAccessibleInterface(window), QString(), report);
    return report;
}

inline QString format(const QList<Finding>& findings) {
    QStringList lines;
    for (const Finding& finding : findings)
        lines << QStringLiteral("%1 [role 0x%2, name \"%3\"]: %4")
                     .arg(finding.path, finding.role, finding.name, finding.problem);
    return lines.join(QLatin1Char('\n'));
}

} // namespace AccessibilityAudit
