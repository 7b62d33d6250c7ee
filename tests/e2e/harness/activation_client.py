"""Another program on a Wayland compositor: the small test client
(tests/e2e/activation_client/activation_client.c) that shows a window, reports from the compositor
whether that window is the active one, and asks the compositor for activation tokens, as a
launcher does before it starts a program."""

import os
import queue
import subprocess
import threading
from pathlib import Path

from .lifetime import die_with_parent
from .peers import PeerUnavailable
from .waiting import DEFAULT_TIMEOUT


def client_program():
    """The built client, which CTest names in OSTRELKA_ACTIVATION_CLIENT."""
    path = Path(os.environ.get("OSTRELKA_ACTIVATION_CLIENT", "/nonexistent"))
    if not path.is_file():
        raise PeerUnavailable("it is not built, or OSTRELKA_ACTIVATION_CLIENT does not name it "
                              "(CTest names build-*/tests/e2e/activation_client/activation_client)")
    return path


class ActivationClient:
    def __init__(self, wayland_display, runtime: Path, log: Path):
        self._process = subprocess.Popen(
            [str(client_program())], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=open(log, "wb"), text=True, bufsize=1, preexec_fn=die_with_parent,
            env={"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": str(runtime),
                 "WAYLAND_DISPLAY": str(wayland_display)})
        self._log = log
        self._lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self._process.stdout:
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def _next(self, timeout):
        try:
            line = self._lines.get(timeout=timeout)
        except queue.Empty:
            line = None
        if line is None:
            raise TimeoutError(f"the activation client said {self.seen}; its errors: "
                               f"{self._log.read_text(errors='replace')}")
        self.seen.append(line)
        return line

    def wait_line(self, predicate, timeout=DEFAULT_TIMEOUT):
        """The first line from now on that `predicate` accepts."""
        while True:
            line = self._next(timeout)
            if predicate(line):
                return line

    def wait_active(self):
        """Once the compositor has shown the window and made it the active one."""
        self.wait_line(lambda line: line == "activated")

    def token(self):
        """A fresh activation token from the compositor, asked for by this window."""
        self._process.stdin.write("token\n")
        return self.wait_line(lambda line: line.startswith("token ")).split(" ", 1)[1]

    def wait_lost_focus(self):
        """Once the compositor has made another window the active one, or has given the keyboard
        focus to another window: compositors do not always send both."""
        self.wait_line(lambda line: line in ("deactivated", "keyboard leave"))

    def stop(self):
        if self._process.poll() is None:
            self._process.stdin.close()
            try:
                self._process.wait(10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
