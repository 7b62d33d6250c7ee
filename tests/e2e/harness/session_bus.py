"""Recording desktop services started by one test on a session bus (fake_services.py), and calls
the test itself makes on that bus."""

import json
import subprocess
from pathlib import Path

import dbus

from .desktop import PYTHON, _stop
from .lifetime import die_with_parent
from .waiting import wait_for

HERE = Path(__file__).resolve().parent


class FakeServices:
    """Starts fake_services.py with the services asked for; `stop()` gives their names back."""

    def __init__(self, bus_address, work: Path, launcher_entry=False, file_manager=False,
                 idle_monitor=None, screen_saver=None):
        work.mkdir(parents=True, exist_ok=True)
        self.bus_address = bus_address
        self.record = work / "services.jsonl"
        ready = work / "services.ready"
        command = [PYTHON, str(HERE / "fake_services.py"), str(self.record), str(ready)]
        if launcher_entry:
            command.append("--launcher-entry")
        if file_manager:
            command.append("--file-manager")
        if idle_monitor is not None:
            command += ["--idle-monitor", str(idle_monitor)]
        if screen_saver is not None:
            command += ["--screen-saver", str(screen_saver)]
        log = open(work / "services.log", "wb")
        self._process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                         env={"DBUS_SESSION_BUS_ADDRESS": bus_address, "PATH": "/usr/bin:/bin"},
                                         preexec_fn=die_with_parent)
        wait_for(lambda: ready.exists() or self._process.poll() is not None, "the fake services")
        if self._process.poll() is not None:
            raise RuntimeError(f"the fake services failed; see {work / 'services.log'}")

    def records(self, kind):
        if not self.record.exists():
            return []
        lines = self.record.read_text(encoding="utf-8").splitlines()
        return [entry for entry in map(json.loads, filter(None, lines)) if entry["kind"] == kind]

    def updates(self):
        """Every launcher-entry Update signal seen so far, oldest first."""
        return self.records("update")

    def stop(self):
        _stop(self._process)


def call(bus_address, service, path, interface, method, *arguments):
    """One method call on the bus, answered as Python values."""
    bus = dbus.bus.BusConnection(bus_address)
    try:
        return getattr(dbus.Interface(bus.get_object(service, path, introspect=False), interface),
                       method)(*arguments)
    finally:
        bus.close()
