"""A real Wayland compositor without a screen: Debian's weston with its headless backend and the
pixman renderer, so that what clients draw lands in pixels a screenshot can read."""

import os
import subprocess
from pathlib import Path

from .lifetime import Processes
from .waiting import wait_for

SCREEN = (1920, 1080)


class Weston:
    def __init__(self, work: Path):
        self.work = work
        self.runtime = work / "runtime"
        self.runtime.mkdir(parents=True, mode=0o700)
        self.socket = self.runtime / "wayland-ostrelka"
        self._processes = Processes()
        # --debug lets a client take screenshots; --idle-time=0 keeps the output from blanking.
        weston = self._processes.spawn(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0",
             f"--socket={self.socket.name}"],
            env=self._environment(), stdout=open(work / "weston.log", "wb"), stderr=subprocess.STDOUT)
        wait_for(lambda: self.socket.exists() or weston.poll() is not None, "weston")
        if weston.poll() is not None:
            raise RuntimeError(f"weston did not start; see {work / 'weston.log'}")

    def _environment(self):
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        environment["XDG_RUNTIME_DIR"] = str(self.runtime)
        return environment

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
