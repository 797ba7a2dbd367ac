#!/usr/bin/python3
# Walks a running Tavrin window through AT-SPI, as a screen reader sees it, and prints every object a
# reader can act on (role, name, actions, "3 of 9" for list items) and what it cannot use: interactive
# objects without a name or named by an icon ligature, enabled ones the keyboard cannot reach, and
# focusable containers. Debian's python3-pyatspi, so /usr/bin/python3.
#   atspi-walk.py [--press NAME]... [--expect TITLE] [APP_NAME]   (default: tavrin)
# --press NAME presses the first showing object named NAME through its AT-SPI action first, as a reader
# would (e.g. "Skip" on the introduction), then waits a moment.
# --expect TITLE fails before the walk unless the presses reached the screen (or overlay) named TITLE: a
# showing object of that name that is the screen itself, not its title's label.
import re
import sys
import time

import pyatspi

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LINK, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_LIST_ITEM,
}
CONTAINERS = {pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_SCROLL_PANE}
LIGATURE = re.compile(r"^[a-z0-9]+(_[a-z0-9]+)+$")


def actions(node):
    try:
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        return []


def walk(node, depth, found):
    if depth > 60:
        return
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    role = node.getRole()
    name = (node.name or "").strip()
    acts = [a for a in actions(node) if a != "SetFocus"]
    # A scroll bar is said by its role, as in every Qt and GTK application.
    editable = role == pyatspi.ROLE_TEXT and states.contains(pyatspi.STATE_EDITABLE)
    interactive = role != pyatspi.ROLE_SCROLL_BAR and (role in INTERACTIVE or editable or bool(acts))
    focusable = states.contains(pyatspi.STATE_FOCUSABLE)
    problem = None
    if interactive and (not name or LIGATURE.match(name)):
        problem = "unnamed"
    elif interactive and not focusable and states.contains(pyatspi.STATE_ENABLED):
        problem = "out of keyboard reach"
    elif not interactive and focusable and role in CONTAINERS:
        problem = "focusable container"
    if states.contains(pyatspi.STATE_CHECKED):
        name += " [checked]"
    if role == pyatspi.ROLE_LIST_ITEM and node.parent is not None:
        name = "%s (%d of %d)" % (name, node.getIndexInParent() + 1, node.parent.childCount)
    if interactive or problem:
        found.append((node.getRoleName(), name, acts, problem))
    for child in node:
        if child is not None:
            walk(child, depth + 1, found)


def press(node, name, depth=0):
    if depth > 60 or not node.getState().contains(pyatspi.STATE_SHOWING):
        return False
    if (node.name or "").strip() == name and actions(node):
        node.queryAction().doAction(0)
        return True
    return any(press(child, name, depth + 1) for child in node if child is not None)


def reached(node, title, depth=0):
    if depth > 60 or not node.getState().contains(pyatspi.STATE_SHOWING):
        return False
    if (node.name or "").strip() == title and node.getRole() not in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT):
        return True
    return any(reached(child, title, depth + 1) for child in node if child is not None)


def main():
    args = sys.argv[1:]
    presses = []
    expected = None
    while len(args) >= 2 and args[0] in ("--press", "--expect"):
        if args[0] == "--press":
            presses.append(args[1])
        else:
            expected = args[1]
        args = args[2:]
    wanted = args[0] if args else "tavrin"
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and wanted.lower() in (app.name or "").lower()]
    if not apps:
        print("no application named %s on the accessibility bus" % wanted, file=sys.stderr)
        return 1
    for name in presses:
        if not any(press(app, name) for app in apps):
            print("nothing named %s to press" % name, file=sys.stderr)
            return 1
        time.sleep(2)
    if expected is not None and not any(reached(app, expected) for app in apps):
        print("the screen named %s is not showing" % expected, file=sys.stderr)
        return 1
    found = []
    for app in apps:
        walk(app, 0, found)
    for role, name, acts, problem in found:
        print("%-12s %-60s %-20s %s" % (role, name[-60:] if "(" in name else name[:60], ",".join(acts), problem or ""))
    problems = sum(1 for entry in found if entry[3])
    print("%d interactive or focusable objects, %d a reader cannot use" % (len(found), problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
