"""A screen reader's view of the program: Debian's AT-SPI bus (at-spi2-core) on the desktop's
session bus, announced as a screen reader announces itself (ScreenReaderEnabled), and the tree and
events read through it with pyatspi in a process of its own (screen_reader_client.py)."""

import importlib.util
import json
import subprocess
from pathlib import Path

from .lifetime import PYTHON, Processes, die_with_parent, stop
from .peers import PeerUnavailable, require_program
from .session_bus import wait_serving
from .waiting import wait_for

HERE = Path(__file__).resolve().parent
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def _set_screen_reader_enabled(bus_address):
    """True once set; the launcher owns its name a moment before its status is there."""
    import dbus
    bus = dbus.bus.BusConnection(bus_address)
    try:
        status = bus.get_object("org.a11y.Bus", "/org/a11y/bus", introspect=False)
        status.Set("org.a11y.Status", "ScreenReaderEnabled", dbus.Boolean(True), signature="ssv",
                   dbus_interface="org.freedesktop.DBus.Properties")
        return True
    except dbus.exceptions.DBusException:
        return False
    finally:
        bus.close()


class ScreenReader:
    def __init__(self, desktop, work: Path):
        require_program(BUS_LAUNCHER, "at-spi2-core")
        if importlib.util.find_spec("pyatspi") is None:
            raise PeerUnavailable("pyatspi is missing: install python3-pyatspi")
        work.mkdir(parents=True, exist_ok=True)
        self._processes = Processes()
        runtime = self._processes.folder()
        environment = {"PATH": "/usr/bin:/bin", "HOME": str(work), "XDG_RUNTIME_DIR": str(runtime),
                       "DISPLAY": desktop.display, "DBUS_SESSION_BUS_ADDRESS": desktop.bus_address}
        try:
            log = work / "at-spi-bus-launcher.log"
            launcher = self._processes.spawn([BUS_LAUNCHER, "--launch-immediately"], env=environment,
                                             stdout=open(log, "wb"), stderr=subprocess.STDOUT)
            wait_serving("at-spi-bus-launcher", launcher, log, desktop.bus_address, "org.a11y.Bus")
            # What a screen reader says when it starts; toolkits read it to turn their side on.
            wait_for(lambda: _set_screen_reader_enabled(desktop.bus_address),
                     "ScreenReaderEnabled on the AT-SPI bus")
            self._client = subprocess.Popen(
                [PYTHON, str(HERE / "screen_reader_client.py")], stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=open(work / "screen-reader.log", "wb"), text=True,
                bufsize=1, preexec_fn=die_with_parent, env=environment)
            if self._read() != "ready":
                raise PeerUnavailable("the screen reader's client did not start")
        except BaseException:
            self.stop()
            raise

    def _read(self):
        line = self._client.stdout.readline()
        if not line:
            raise RuntimeError("the screen reader's client ended")
        reply = json.loads(line)
        if "error" in reply:
            raise RuntimeError(reply["error"])
        return reply["ok"]

    def _ask(self, **command):
        self._client.stdin.write(json.dumps(command) + "\n")
        return self._read()

    def tree(self, pid):
        """The application of process `pid` as nested dicts (role, name, description, states,
        text, keys, children), or None while it is not on the bus."""
        return self._ask(tree=pid)

    def events(self):
        return self._ask(events=True)

    def stop(self):
        client = getattr(self, "_client", None)
        if client is not None and client.poll() is None:
            client.stdin.close()
            stop(client)
        self._processes.stop()


def walk(node, path=()):
    """Every node of a tree with its path, depth first; none of a tree not there (None)."""
    if node is None:
        return
    yield node, list(path)
    for index, child in enumerate(node["children"]):
        yield from walk(child, (*path, index))


def find(tree, role=None, name=None, **fields):
    """The nodes of `tree` with this role and name (and other fields), with their paths."""
    return [(node, path) for node, path in walk(tree)
            if (role is None or node["role"] == role) and (name is None or node["name"] == name)
            and all(node.get(key) == value for key, value in fields.items())]
