#!/usr/bin/python3
"""Reads the desktop's accessibility tree through AT-SPI, as a screen reader does.

    screen_reader_client.py

Runs on the session bus of DBUS_SESSION_BUS_ADDRESS, whose org.a11y.Bus names the accessibility
bus. Takes one JSON command a line on standard input and answers one JSON line each:
{"tree": PID} gives the tree of that process's application, {"events": true} the events seen so
far (changes of names and descriptions, focus, announcements).
"""

import json
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ["object:property-change:accessible-name", "object:property-change:accessible-description",
          "object:state-changed:focused", "object:announcement"]
MAXIMUM_NODES = 4000
events = []


def role_of(accessible):
    """The role's name, the same on every release: newer AT-SPI libraries call a push button just
    "button"."""
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return accessible.getRoleName()


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def key_binding(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return None
    return action.getKeyBinding(0) if action.nActions else None


def node(accessible, budget):
    budget[0] -= 1
    states = accessible.getState()
    children = []
    if budget[0] > 0:
        for child in accessible:
            try:
                if child is not None:
                    children.append(node(child, budget))
            except Exception:  # gone while the tree was read (a closed dialog, a new page)
                pass
    return {"role": role_of(accessible), "name": accessible.name,
            "description": accessible.description,
            "states": sorted(pyatspi.stateToString(s) for s in states.getStates()),
            "text": text_of(accessible), "keys": key_binding(accessible), "children": children}


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def answer(command):
    if "tree" in command:
        app = application(command["tree"])
        return node(app, [MAXIMUM_NODES]) if app is not None else None
    if "events" in command:
        return events
    return None


def on_command(source, condition):
    line = sys.stdin.readline()
    if not line:
        pyatspi.Registry.stop()
        return False
    try:
        reply = {"ok": answer(json.loads(line))}
    except Exception as error:  # the test sees what went wrong
        reply = {"error": f"{type(error).__name__}: {error}"}
    sys.stdout.write(json.dumps(reply) + "\n")
    sys.stdout.flush()
    return True


def on_event(event):
    try:
        source = event.source
        # What a screen reader reads when the event comes: the object as it is then.
        events.append({"type": event.type, "role": role_of(source), "name": source.name,
                       "description": source.description, "detail1": event.detail1})
    except Exception:  # an object gone while its event was on its way
        pass


def main():
    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_command)
    sys.stdout.write(json.dumps({"ok": "ready"}) + "\n")
    sys.stdout.flush()
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
