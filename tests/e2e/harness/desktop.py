"""A private desktop: an X server (Xvfb) on a free display, optionally a window manager, and a
session D-Bus with a recording notification server."""

import os
import subprocess

from pathlib import Path

import dbus

from .lifetime import Processes
from .recording_service import Record
from .waiting import wait_for

SCREEN = (1920, 1080)
HERE = Path(__file__).resolve().parent


class Desktop:
    def __init__(self, work: Path, window_manager=False):
        self.work = work
        work.mkdir(parents=True, exist_ok=True)
        self._processes = Processes()
        self.display = self._start_x_server()
        if window_manager:
            self._start_window_manager()
        self.bus_address = self._start_session_bus()
        self.notification_record = work / "notifications.jsonl"
        self._start_notification_server()

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        log = open(self.work / "xvfb.log", "wb")
        # Without -noreset the server resets whenever its last client leaves, and refuses the
        # clients that connect meanwhile: a program whose display check was the only client would
        # then find the display gone a moment later.
        self._processes.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset",
                     "+extension", "MIT-SCREEN-SAVER"],
                    pass_fds=[write_end], stdout=log, stderr=log)
        os.close(write_end)
        with os.fdopen(read_end) as display_number:
            number = display_number.readline().strip()
        if not number:
            raise RuntimeError(f"Xvfb did not start; see {self.work / 'xvfb.log'}")
        return f":{number}"

    def _start_window_manager(self):
        log = open(self.work / "openbox.log", "wb")
        self._processes.spawn(["openbox"], env=dict(os.environ, DISPLAY=self.display), stdout=log, stderr=log)
        wait_for(lambda: subprocess.run(["wmctrl", "-m"], env=dict(os.environ, DISPLAY=self.display),
                                        capture_output=True).returncode == 0,
                 "the window manager")

    def _start_session_bus(self):
        # A path-named socket, unlike an abstract one, is reachable from another network namespace.
        socket = self._processes.socket_path("session-bus")
        return self._processes.bus("--session", f"--address=unix:path={socket}")

    def _start_notification_server(self):
        self._processes.recording_service(
            HERE / "notification_server.py", self.notification_record,
            self.work / "notifications.ready", [], self.work / "notifications.log",
            {"DBUS_SESSION_BUS_ADDRESS": self.bus_address})

    def environment(self):
        return {"DISPLAY": self.display, "DBUS_SESSION_BUS_ADDRESS": self.bus_address}

    def notifications(self):
        """Every Notify call received so far, oldest first."""
        return Record.entries(self.notification_record)

    def clear_notifications(self):
        self.notification_record.unlink(missing_ok=True)

    def activate_notification(self, notification_id, action="default", activation_token=""):
        """Acts as the user clicking the notification (or one of its actions): the server emits
        ActivationToken (with a token the test asked the compositor for, as a server asks for one
        with the click on its own window), ActionInvoked and then NotificationClosed."""
        bus = dbus.bus.BusConnection(self.bus_address)
        try:
            server = bus.get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                    introspect=False)
            server.InvokeAction(dbus.UInt32(notification_id), action, activation_token,
                                dbus_interface="org.ostrelka.e2e.Notifications")
        finally:
            bus.close()

    def stop(self):
        self._processes.stop()

