"""Real Wayland compositors without a screen, for programs that run natively on Wayland: Debian's
weston with its headless backend and the pixman renderer, so that what clients draw lands in pixels
a screenshot can read, and KDE's KWin with its virtual backend. GNOME's is in gnome.py. Each gives
its socket as `display`, for WAYLAND_DISPLAY."""

import os
import shutil
import subprocess
from pathlib import Path

from .lifetime import Processes
from .peers import PeerUnavailable, log_tail, require_program
from .waiting import wait_for

SCREEN = (1920, 1080)


def compositor_environment(runtime: Path, **extra):
    """The environment of a compositor started here: its own runtime folder, no other display."""
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
    environment["XDG_RUNTIME_DIR"] = str(runtime)
    environment.update(extra)
    return environment


def wait_for_socket(socket: Path, process, name, log: Path):
    def listening():
        if process.poll() is not None:
            raise PeerUnavailable(f"{name} ended at start:\n{log_tail(log)}")
        return socket.exists()

    wait_for(listening, name, timeout=60)


class Weston:
    def __init__(self, work: Path):
        self.work = work
        self.runtime = work / "runtime"
        self.runtime.mkdir(parents=True, mode=0o700)
        self.socket = self.runtime / "wayland-ostrelka"
        self._processes = Processes()
        # --debug lets a client take screenshots; --idle-time=0 keeps the output from blanking.
        log = work / "weston.log"
        weston = self._processes.spawn(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0",
             f"--socket={self.socket.name}"],
            env=self._environment(), stdout=open(log, "wb"), stderr=subprocess.STDOUT)
        try:
            wait_for_socket(self.socket, weston, "weston", log)
        except BaseException:
            self._processes.stop()
            raise

    def _environment(self):
        return compositor_environment(self.runtime)

    @property
    def display(self):
        """WAYLAND_DISPLAY for clients: the socket's absolute path, whatever their runtime folder."""
        return str(self.socket)

    def screenshot(self, path: Path):
        """The whole output as a PNG at `path`."""
        before = set(self.work.glob("wayland-screenshot-*.png"))
        subprocess.run(["weston-screenshooter"], cwd=self.work, check=True, timeout=30,
                       env=dict(self._environment(), WAYLAND_DISPLAY=self.display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        [taken] = set(self.work.glob("wayland-screenshot-*.png")) - before
        taken.rename(path)
        return path

    def stop(self):
        self._processes.stop()


class Kwin:
    """KDE's compositor: Debian's kwin_wayland with its virtual backend (software rendering, one
    output), on a session bus of its own."""

    def __init__(self, work: Path):
        work.mkdir(parents=True, exist_ok=True)
        self._processes = Processes()
        # Short, private: the socket's path must fit in a socket address.
        self.runtime = self._processes.folder()
        self.socket = self.runtime / "wayland-ostrelka"
        try:
            bus = self._processes.bus("--session",
                                      f"--address=unix:path={self._processes.socket_path('bus')}")
            log = work / "kwin.log"
            kwin = self._processes.spawn(
                [self._runnable(work), "--virtual", f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                 "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities",
                 f"--socket={self.socket.name}"],
                env=compositor_environment(self.runtime, DBUS_SESSION_BUS_ADDRESS=bus),
                stdout=open(log, "wb"), stderr=subprocess.STDOUT)
            wait_for_socket(self.socket, kwin, "kwin_wayland", log)
        except BaseException:
            self._processes.stop()
            raise

    @staticmethod
    def _runnable(work: Path):
        """Debian gives kwin_wayland the file capability CAP_SYS_RESOURCE (for its real-time
        scheduling); where that capability is outside the bounding set, as in most containers,
        the kernel refuses to run the file at all. A copy without the capability runs and only
        lacks that scheduling."""
        installed = require_program("kwin_wayland", "kwin-wayland")
        try:
            subprocess.run([installed, "--version"], capture_output=True, check=True, timeout=60)
            return installed
        except PermissionError:
            copy = work / "kwin_wayland"
            shutil.copy(installed, copy)
            print(f"kwin_wayland: {installed} may not run here (its file capability is outside "
                  "this process's bounding set); running a copy without the capability")
            return str(copy)

    @property
    def display(self):
        return str(self.socket)

    def stop(self):
        self._processes.stop()
