"""What the harness's recording stand-ins for desktop services share: the record file of what they
received, D-Bus values as JSON, and how they run on their bus. They run as scripts, so they import
this module from their own folder."""

import json
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def plain(value):
    """D-Bus values as JSON values; image data keeps only its shape."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, int)):
        return int(value)
    if isinstance(value, float):
        return float(value)
    if isinstance(value, str):
        return str(value)
    if isinstance(value, dbus.Array) and value.signature == "y":
        return {"bytes": len(value)}
    if isinstance(value, dict):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    return repr(value)


class Record:
    """One JSON line per call or signal received, with the time it came."""

    def __init__(self, path):
        self.path = path

    @staticmethod
    def entries(path):
        """What the record at `path` holds so far, oldest first. A reader can see a line that the
        service is still writing (a write crossing a page comes in parts): that one waits."""
        try:
            text = path.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in text[:text.rfind("\n") + 1].splitlines() if line]

    def add(self, **entry):
        entry["time"] = time.time()
        with open(self.path, "a", encoding="utf-8") as record:
            record.write(json.dumps(entry, ensure_ascii=False) + "\n")


def serve(connect, ready_path, start):
    """Connects to the bus (`connect`: dbus.SessionBus or dbus.SystemBus), lets `start(bus)` put
    the services on it, writes READY_FILE once the bus has taken all of it, and runs until ended.
    `start` answers the objects and names that must stay alive."""
    DBusGMainLoop(set_as_default=True)
    bus = connect()
    kept = start(bus)
    # Names, objects and signal matches are in place once the bus has answered a later call.
    dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                   "org.freedesktop.DBus").GetId()
    with open(ready_path, "w", encoding="utf-8") as ready:
        ready.write("ready\n")
    GLib.MainLoop().run()
    del kept
