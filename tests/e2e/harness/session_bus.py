"""Recording desktop services started by one test on a session bus (fake_services.py), and calls
the test itself makes on that bus."""

from pathlib import Path

import dbus

from .lifetime import Processes
from .peers import PeerUnavailable, log_tail
from .recording_service import Record
from .waiting import wait_for

HERE = Path(__file__).resolve().parent


class FakeServices:
    """Starts fake_services.py with the services asked for; `stop()` gives their names back."""

    def __init__(self, bus_address, work: Path, launcher_entry=False, file_manager=False,
                 idle_monitor=None, screen_saver=None, settings_portal=None):
        work.mkdir(parents=True, exist_ok=True)
        self.bus_address = bus_address
        self.record = work / "services.jsonl"
        options = []
        if launcher_entry:
            options.append("--launcher-entry")
        if file_manager:
            options.append("--file-manager")
        if idle_monitor is not None:
            options += ["--idle-monitor", idle_monitor]
        if screen_saver is not None:
            options += ["--screen-saver", screen_saver]
        if settings_portal is not None:
            options += ["--settings-portal", str(settings_portal)]
        self._processes = Processes()
        self._processes.recording_service(HERE / "fake_services.py", self.record,
                                          work / "services.ready", options, work / "services.log",
                                          {"DBUS_SESSION_BUS_ADDRESS": bus_address})

    def records(self, kind):
        return [entry for entry in Record.entries(self.record) if entry["kind"] == kind]

    def updates(self):
        """Every launcher-entry Update signal seen so far, oldest first."""
        return self.records("update")

    def stop(self):
        self._processes.stop()


def call(bus_address, service, path, interface, method, *arguments):
    """One method call on the bus, answered as Python values."""
    bus = dbus.bus.BusConnection(bus_address)
    try:
        return getattr(dbus.Interface(bus.get_object(service, path, introspect=False), interface),
                       method)(*arguments)
    finally:
        bus.close()


def wait_serving(service, process, log: Path, bus_address, name):
    """Waits until the `service` the harness started as `process` owns `name` on the bus; its end
    before then makes it unavailable, with the tail of its `log`."""
    def serving():
        if process.poll() is not None:
            raise PeerUnavailable(f"{service} ended at start:\n{log_tail(log)}")
        return call(bus_address, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "NameHasOwner", name)

    wait_for(serving, f"{service} on its session bus")
