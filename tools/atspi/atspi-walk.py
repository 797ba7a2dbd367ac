#!/usr/bin/python3
# Walks a running Tavrin window through AT-SPI, as a screen reader sees it, and prints every object a
# reader can act on (role, name, actions) and what it cannot use: interactive objects without a name or
# named by an icon ligature, and focusable containers. Debian's python3-pyatspi, so /usr/bin/python3.
#   atspi-walk.py [APP_NAME]   (default: tavrin)
import re
import sys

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
    interactive = role in INTERACTIVE or bool(acts)
    focusable = states.contains(pyatspi.STATE_FOCUSABLE)
    problem = None
    if interactive and (not name or LIGATURE.match(name)):
        problem = "unnamed"
    elif not interactive and focusable and role in CONTAINERS:
        problem = "focusable container"
    if interactive or problem:
        found.append((node.getRoleName(), name, acts, problem))
    for child in node:
        if child is not None:
            walk(child, depth + 1, found)


def main():
    wanted = sys.argv[1] if len(sys.argv) > 1 else "tavrin"
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and wanted.lower() in (app.name or "").lower()]
    if not apps:
        print("no application named %s on the accessibility bus" % wanted, file=sys.stderr)
        return 1
    found = []
    for app in apps:
        walk(app, 0, found)
    for role, name, acts, problem in found:
        print("%-12s %-50s %-20s %s" % (role, name[:50], ",".join(acts), problem or ""))
    problems = sum(1 for entry in found if entry[3])
    print("%d interactive or focusable objects, %d a reader cannot use" % (len(found), problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
