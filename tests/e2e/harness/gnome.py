"""A real GNOME compositor for tests: Debian's mutter, headless with one virtual monitor, on a
session bus of its own, with its idle monitor on that bus; with Xwayland for X11 clients, or
without X11 for programs that run natively on Wayland."""

import os
import re
import subprocess
from pathlib import Path

import dbus

from .lifetime import Processes
from .peers import PeerUnavailable, log_tail, require_program
from .session_bus import call
from .waiting import wait_for
from .x11 import X11

IDLE_MONITOR = ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                "org.gnome.Mutter.IdleMonitor")
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
LEFT_SHIFT = 42  # an evdev key code, which presses nothing in a client


class GnomeSession:
    """`display` is Xwayland's display name, or without X11 the Wayland socket's path."""

    def __init__(self, work: Path, x11=True):
        require_program("mutter", "mutter")
        work.mkdir(parents=True, exist_ok=True)
        self.work = work
        self.x11_clients = x11
        self._processes = Processes()
        # Short, private: a Wayland socket's path must fit in a socket address.
        self.runtime = self._processes.folder()
        self._remote_desktop = None
        try:
            self.bus_address = self._start_session_bus()
            self.display, self.xauthority = self._start_mutter()
            if not x11:
                self._plug_in_a_keyboard()
        except BaseException:
            self.stop()
            raise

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
        socket = self.runtime / "wayland-ostrelka"
        options = [] if self.x11_clients else ["--no-x11", f"--wayland-display={socket.name}"]
        mutter = self._processes.spawn(["mutter", "--headless", "--wayland", "--virtual-monitor", "1920x1080",
                                        *options],
                             env=environment, stdout=open(log_path, "wb"), stderr=subprocess.STDOUT)

        def display_and_authority():
            if mutter.poll() is not None:
                raise PeerUnavailable(f"mutter ended at start:\n{log_tail(log_path)}")
            if not self._idle_monitor_answers():
                return None
            if not self.x11_clients:
                return (str(socket), None) if socket.exists() else None
            found = re.search(r"Using public X11 display (:\d+)", log_path.read_text(errors="replace"))
            authorities = sorted(self.runtime.glob(".mutter-Xwaylandauth.*"))
            if found and authorities:
                return found.group(1), authorities[0]
            return None

        return wait_for(display_and_authority, "mutter's display and idle monitor")

    def _idle_monitor_answers(self):
        try:
            self.idle_milliseconds()
            return True
        except Exception:  # not on the bus yet
            return False

    def environment(self):
        """What a program needs to run as a client of this compositor, on its session bus: an X11
        client of Xwayland, or without X11 a native Wayland client."""
        if not self.x11_clients:
            return {"DISPLAY": None, "QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": self.display,
                    "DBUS_SESSION_BUS_ADDRESS": self.bus_address}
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

    def _plug_in_a_keyboard(self):
        """Headless, mutter's seat has no input device, so no Wayland client gets the keyboard
        focus, and mutter honours only activation tokens tied to input on a seat with a keyboard.
        A remote-desktop session adds a virtual keyboard, as a user's session has a real one; it
        lasts as long as this connection, and mutter makes it at the session's first key."""
        self._remote_desktop = dbus.bus.BusConnection(self.bus_address)
        sessions = self._remote_desktop.get_object(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop")
        session = dbus.Interface(self._remote_desktop.get_object(
            REMOTE_DESKTOP, sessions.CreateSession(dbus_interface=REMOTE_DESKTOP)),
            f"{REMOTE_DESKTOP}.Session")
        session.Start()
        for pressed in (True, False):
            session.NotifyKeyboardKeycode(dbus.UInt32(LEFT_SHIFT), pressed)

    def stop(self):
        if self._remote_desktop is not None:
            self._remote_desktop.close()
        self._processes.stop()
