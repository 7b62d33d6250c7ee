"""A real Wayland compositor without a screen: Debian's weston with its headless backend and the
pixman renderer, so that what clients draw lands in pixels a screenshot can read."""

import os
import signal
import subprocess
from pathlib import Path

from .lifetime import die_with_parent
from .waiting import wait_for

SCREEN = (1920, 1080)


class Weston:
    def __init__(self, work: Path):
        self.work = work
        self.runtime = work / "runtime"
        self.runtime.mkdir(parents=True, mode=0o700)
        self.socket = self.runtime / "wayland-ostrelka"
        self._log = open(work / "weston.log", "wb")
        # --debug lets a client take screenshots; --idle-time=0 keeps the output from blanking.
        self._process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0",
             f"--socket={self.socket.name}"],
            env=self._environment(), stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=self._log, preexec_fn=die_with_parent)
        wait_for(lambda: self.socket.exists() or self._process.poll() is not None, "weston")
        if self._process.poll() is not None:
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
        if self._process.poll() is None:
            self._process.send_signal(signal.SIGTERM)
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._log.close()
