"""A real GNOME compositor for tests: Debian's mutter, headless with one virtual monitor, on a
session bus of its own, with Xwayland for X11 clients and its idle monitor on that bus."""

import os
import re
import subprocess
from pathlib import Path

from .lifetime import Processes
from .session_bus import call
from .waiting import wait_for
from .x11 import X11

IDLE_MONITOR = ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                "org.gnome.Mutter.IdleMonitor")


class GnomeSession:
    def __init__(self, work: Path):
        work.mkdir(parents=True, exist_ok=True)
        self.work = work
        self.runtime = work / "runtime"
        self.runtime.mkdir(mode=0o700, exist_ok=True)
        self._processes = Processes()
        self.bus_address = self._start_session_bus()
        self.display, self.xauthority = self._start_mutter()

    def _start_session_bus(self):
        socket = self._processes.socket_path("session-bus")
        return self._processes.bus("--session", f"--address=unix:path={socket}")

    def _start_mutter(self):
        log_path = self.work / "mutter.log"
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        environment.update(DBUS_SESSION_BUS_ADDRESS=self.bus_address,
                           XDG_RUNTIME_DIR=str(self.runtime),
                           # Lets the test reset the idle monitor's count, as input would.
                           MUTTER_DEBUG_RESET_IDLETIME="1")
        mutter = self._processes.spawn(["mutter", "--headless", "--wayland", "--virtual-monitor", "1920x1080"],
                             env=environment, stdout=open(log_path, "wb"), stderr=subprocess.STDOUT)

        def display_and_authority():
            if mutter.poll() is not None:
                raise RuntimeError(f"mutter ended; see {log_path}")
            found = re.search(r"Using public X11 display (:\d+)", log_path.read_text(errors="replace"))
            authorities = sorted(self.runtime.glob(".mutter-Xwaylandauth.*"))
            if found and authorities and self._idle_monitor_answers():
                return found.group(1), authorities[0]
            return None

        return wait_for(display_and_authority, "mutter's Xwayland display and idle monitor")

    def _idle_monitor_answers(self):
        try:
            self.idle_milliseconds()
            return True
        except Exception:  # not on the bus yet
            return False

    def environment(self):
        """What a program needs to run as an X11 client of this compositor, on its session bus."""
        return {"DISPLAY": self.display, "XAUTHORITY": str(self.xauthority),
                "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def x11(self):
        """The compositor's Xwayland display, as the tests' X11 helper sees it."""
        return X11(self.display, self.xauthority)

    def idle_milliseconds(self):
        return int(call(self.bus_address, *IDLE_MONITOR, "GetIdletime"))

    def reset_idle_time(self):
        call(self.bus_address, *IDLE_MONITOR, "ResetIdletime")
        wait_for(lambda: self.idle_milliseconds() < 1000, "the idle monitor's reset")

    def stop(self):
        self._processes.stop()
