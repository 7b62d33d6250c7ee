"""A real notification server: Debian's dunst on the test's X display, on a session bus of its own
(the desktop's bus has the recording server), read and driven with dunst's own control tool,
dunstctl."""

import json
import subprocess
from pathlib import Path

from .lifetime import Processes
from .peers import require_program
from .session_bus import wait_serving
from .waiting import wait_for

# Notices stay until the test acts on them (dunst's own default ends them after 10 s), and a rule
# shows that the desktop-entry hint reached dunst: it gives such notices a category, which dunst's
# history reports.
_CONFIGURATION = """[global]
    font = DejaVu Sans 10

[urgency_low]
    timeout = 0

[urgency_normal]
    timeout = 0

[urgency_critical]
    timeout = 0

[from_the_desktop_entry]
    desktop_entry = "{desktop_entry}"
    set_category = "{category}"
"""


class Dunst:
    DESKTOP_ENTRY = "com.dorvane.ostrelka"
    ENTRY_CATEGORY = "ostrelka.desktop-entry"

    def __init__(self, display, work: Path):
        require_program("dunst", "dunst")
        self._dunstctl = require_program("dunstctl", "dunst")
        work.mkdir(parents=True, exist_ok=True)
        self._processes = Processes()
        try:
            self.bus_address = self._processes.bus(
                "--session", f"--address=unix:path={self._processes.socket_path('bus')}")
            configuration = work / "dunstrc"
            configuration.write_text(_CONFIGURATION.format(desktop_entry=self.DESKTOP_ENTRY,
                                                           category=self.ENTRY_CATEGORY))
            log = work / "dunst.log"
            dunst = self._processes.spawn(
                ["dunst", "-config", str(configuration)],
                env={"PATH": "/usr/bin:/bin", "HOME": str(work), "DISPLAY": display,
                     "DBUS_SESSION_BUS_ADDRESS": self.bus_address},
                stdout=open(log, "wb"), stderr=subprocess.STDOUT)
            wait_serving("dunst", dunst, log, self.bus_address, "org.freedesktop.Notifications")
        except BaseException:
            self._processes.stop()
            raise

    def _control(self, *arguments):
        return subprocess.run([self._dunstctl, *arguments], check=True, capture_output=True,
                              text=True, timeout=30,
                              env={"PATH": "/usr/bin:/bin",
                                   "DBUS_SESSION_BUS_ADDRESS": self.bus_address}).stdout

    def count(self, which):
        """How many notifications are "displayed", "waiting" or in the "history"."""
        return int(self._control("count", which))

    def wait_displayed(self, count):
        wait_for(lambda: self.count("displayed") == count,
                 lambda: f"{count} notification(s) shown by dunst; shown: {self.count('displayed')}")

    def history(self):
        """The notifications dunst has closed, newest first, as plain values."""
        [entries] = json.loads(self._control("history"))["data"]
        return [{key: field["data"] for key, field in entry.items()} for entry in entries]

    def close_all(self):
        """As the user dismissing them: the notifications go to the history."""
        self._control("close-all")

    def invoke_default_action(self, position=0):
        """As the user clicking the notification shown at `position`."""
        self._control("action", str(position))

    def stop(self):
        self._processes.stop()
