"""Processes the harness starts end with the test process, even when it dies without cleaning up,
and each part of the harness ends its own together."""

import ctypes
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path

from .waiting import wait_for

PYTHON = "/usr/bin/python3"
_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    """For subprocess's preexec_fn: the child gets SIGTERM when the test process ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def stop(process, timeout=10):
    """SIGTERM, and SIGKILL for a process that has not ended `timeout` seconds later."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Processes:
    """What one part of the harness started; `stop()` ends them, the last started first."""

    def __init__(self):
        self._started = []
        self._folders = []

    def folder(self):
        """A new private folder under /tmp that `stop()` removes."""
        folder = tempfile.mkdtemp(prefix="ostrelka-e2e-")
        self._folders.append(folder)
        return Path(folder)

    def socket_path(self, name):
        """Where a socket of this group can be: a socket's path must fit in about 100 bytes, and a
        test's own folder can be deeper than that, so it goes in a private folder under /tmp."""
        return self.folder() / name

    def spawn(self, command, **options):
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent,
                                   **options)
        self._started.append(process)
        return process

    def bus(self, *options):
        """A D-Bus daemon with these options; answers its address."""
        daemon = self.spawn(["dbus-daemon", "--nofork", "--nopidfile", "--print-address=1", *options],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = daemon.stdout.readline().strip()
        if not address:
            raise RuntimeError(f"dbus-daemon {' '.join(options)} did not start")
        return address

    def recording_service(self, script, record, ready, options, log_path, environment):
        """One of the harness's Python stand-ins for desktop services, writing what it receives to
        `record`; returns once it has put itself on its bus, which it shows by creating `ready`."""
        process = self.spawn([PYTHON, str(script), str(record), str(ready), *map(str, options)],
                             env={"PATH": "/usr/bin:/bin", **environment},
                             stdout=open(log_path, "wb"), stderr=subprocess.STDOUT)
        wait_for(lambda: ready.exists() or process.poll() is not None, f"{script.name} to start")
        if process.poll() is not None:
            raise RuntimeError(f"{script.name} failed; see {log_path}")
        return process

    def stop(self):
        for process in reversed(self._started):
            stop(process)
        self._started.clear()
        for folder in self._folders:
            shutil.rmtree(folder, ignore_errors=True)
        self._folders.clear()


def with_private_mounts(script):
    """A command prefix that runs the shell `script` (its arguments follow the prefix) in a mount
    namespace of its own whose mounts never reach the machine's. Inside a release's root
    (scripts/test-on), whose "/" is no mount point, the surrounding namespace is private already."""
    return ["unshare", "--mount", "--propagation", "unchanged", "sh", "-c",
            "mount --make-rprivate / 2>/dev/null; " + script, "sh"]

