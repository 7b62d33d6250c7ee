"""A private system bus, and a recording PackageKit stand-in on it. The program reaches the bus
through DBUS_SYSTEM_BUS_ADDRESS; the machine's own system bus is never touched."""

import json
from pathlib import Path

from .lifetime import Processes
from .recording_service import Record

HERE = Path(__file__).resolve().parent
# Any bus the program is not given explicitly: nothing listens here.
NO_SYSTEM_BUS = "unix:path=/nonexistent/ostrelka-e2e/system-bus"

_CONFIGURATION = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""


class SystemBus:
    def __init__(self, work: Path):
        work.mkdir(parents=True, exist_ok=True)
        self.work = work
        configuration = work / "system-bus.conf"
        self._processes = Processes()
        configuration.write_text(
            _CONFIGURATION.format(socket=self._processes.socket_path("system-bus")))
        self.address = self._processes.bus(f"--config-file={configuration}")

    def start_package_kit(self):
        """Puts the PackageKit stand-in on this bus; answers its `FakePackageKit`."""
        return FakePackageKit(self)

    def stop(self):
        self._processes.stop()


class FakePackageKit:
    SUCCESS = {"exit": 1}

    def __init__(self, bus: SystemBus):
        self.record = bus.work / "package-kit.jsonl"
        self.script = bus.work / "package-kit-script.json"
        self.will_end(self.SUCCESS)
        bus._processes.recording_service(
            HERE / "package_kit_server.py", self.record, bus.work / "package-kit.ready",
            [self.script], bus.work / "package-kit.log", {"DBUS_SYSTEM_BUS_ADDRESS": bus.address})

    def will_end(self, script, hold=False):
        """How the next transactions end: {"exit": n} and perhaps "error": [code, details]. A held
        transaction ends only after `release()`."""
        Path(f"{self.script}.release").unlink(missing_ok=True)
        self.script.write_text(json.dumps({**script, "hold": hold}))

    def release(self):
        Path(f"{self.script}.release").write_text("")

    def calls(self, name=None):
        """Every call received so far, oldest first; only those of `name` when given."""
        return [entry for entry in Record.entries(self.record)
                if name is None or entry["call"] == name]
