#!/usr/bin/python3
# Reads and drives the player's window as a screen reader does, over AT-SPI on the session bus
# it is given. Prints one line per accessible object: depth, role, name, states and, for
# sliders, value/minimum/maximum.
#
#   atspi_probe.py tree              the whole tree of the player's windows
#   atspi_probe.py focused           the object that has the keyboard focus (the innermost:
#                                    an open menu's item rather than its menu bar)
#   atspi_probe.py press NAME        the press action of the first button called NAME
#   atspi_probe.py set NAME VALUE    the value of the first slider called NAME

import sys
import time

import pyatspi

APP = "korvel"
INTERESTING_STATES = {
    pyatspi.STATE_ENABLED: "enabled",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_SHOWING: "showing",
}


def application(timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and APP in (app.name or "").lower():
                return app
        time.sleep(0.2)
    sys.exit("no accessible application called " + APP)


def describe(node, depth):
    states = node.getState()
    words = [name for state, name in INTERESTING_STATES.items() if states.contains(state)]
    line = "%d|%s|%s|%s" % (depth, node.getRoleName(), node.name or "", ",".join(words))
    if node.getRole() == pyatspi.ROLE_SLIDER:
        value = node.queryValue()
        line += "|%g|%g|%g" % (value.currentValue, value.minimumValue, value.maximumValue)
    return line


def walk(node, depth=0, limit=12):
    yield node, depth
    if depth >= limit:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1, limit)


def find(predicate):
    for node, _ in walk(application()):
        if predicate(node):
            return node
    return None


def find_innermost(predicate):
    found, found_depth = None, -1
    for node, depth in walk(application()):
        if depth > found_depth and predicate(node):
            found, found_depth = node, depth
    return found


def main(argv):
    command = argv[1] if len(argv) > 1 else "tree"
    if command == "tree":
        for node, depth in walk(application()):
            print(describe(node, depth))
    elif command == "focused":
        node = find_innermost(lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
        print(describe(node, 0) if node else "none")
    elif command == "press":
        node = find(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == argv[2])
        if node is None:
            sys.exit("no button " + argv[2])
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        index = next((i for i, n in enumerate(names) if n.lower() in ("press", "click")), 0)
        print("pressed" if action.doAction(index) else "refused")
    elif command == "set":
        node = find(lambda n: n.getRole() == pyatspi.ROLE_SLIDER and n.name == argv[2])
        if node is None:
            sys.exit("no slider " + argv[2])
        node.queryValue().currentValue = float(argv[3])
        print("set")
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
