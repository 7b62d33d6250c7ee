"""The real program, started in a throwaway HOME on the private desktop."""

import os
import signal
import subprocess
from pathlib import Path

from .lifetime import die_with_parent, with_private_mounts
from .system_bus import NO_SYSTEM_BUS
from .waiting import wait_for

SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
# Where a development build's updater finds the panel's CA, under the user's cache folder (the
# build setting in cmake/BuildConfig.cmake; scripts/run-dev's panel writes it there).
DEVELOPMENT_CA_FILE = Path("ostrelka-dev-panel") / "ca.pem"
# Runs the program in a private mount namespace whose system CA bundle also holds the development
# CA, so the updater's HTTP client trusts the development panel as the web engine does.
_WITH_CA_BUNDLE = 'mount --bind "$1" ' + SYSTEM_CA_BUNDLE + ' && shift && exec "$@"'
# Variables of the surrounding session that must not leak into the program.
_SCRUBBED = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE",
             "XDG_CURRENT_DESKTOP", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "SESSION_MANAGER",
             "XAUTHORITY", "QT_QPA_PLATFORM", "QTWEBENGINE_CHROMIUM_FLAGS")


def program_version():
    """The version the tested program was built as (CTest passes the build's)."""
    version = os.environ.get("OSTRELKA_VERSION")
    if not version:
        raise RuntimeError("set OSTRELKA_VERSION to the built program's version (ctest does)")
    return version


def qt_version():
    """The Qt release the tested program was built against, as (major, minor); (0, 0) when CTest did
    not say."""
    return tuple(int(part) for part in os.environ.get("OSTRELKA_QT_VERSION", "0.0").split(".")[:2])


def program_environment(desktop, home, extra=None):
    environment = {key: value for key, value in os.environ.items() if key not in _SCRUBBED}
    environment.update(desktop.environment())
    environment.update(home.environment())
    environment["PATH"] = f"{home.bin}:{environment.get('PATH', '/usr/bin:/bin')}"
    environment["QT_QPA_PLATFORM"] = "xcb"
    # The machine's own system bus could offer a real package manager to an update.
    environment["DBUS_SYSTEM_BUS_ADDRESS"] = NO_SYSTEM_BUS
    environment["LANG"] = "C.UTF-8"
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to run as root.
        environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    for key, value in (extra or {}).items():  # None takes a variable away
        if value is None:
            environment.pop(key, None)
        else:
            environment[key] = value
    return environment


def ca_bundle_with(ca_path: Path, destination: Path):
    destination.write_bytes(Path(SYSTEM_CA_BUNDLE).read_bytes() + b"\n" + ca_path.read_bytes())
    return destination


def updater_trust(home, ca_path: Path, work: Path):
    """Makes the program's updater trust the panel's CA; answers the CA bundle that `Program` must
    mount over the system's, or None. A development build (installer kind "unknown") takes the CA
    from the user's cache folder. Every other build, the package's among them, trusts the system
    store alone: as root it gets a private view of a system bundle that also holds the CA."""
    if os.environ.get("OSTRELKA_INSTALLER_KIND") == "unknown":
        trusted = home.cache / DEVELOPMENT_CA_FILE
        trusted.parent.mkdir(parents=True, exist_ok=True)
        trusted.write_bytes(ca_path.read_bytes())
        return None
    return ca_bundle_with(ca_path, work / "ca-bundle.crt")


class Program:
    """One run of the program. Its output goes to files beside the HOME; `stderr` reads it."""

    def __init__(self, binary, arguments, environment, log_dir: Path, ca_bundle=None, wrapper=(),
                 user=None):
        """`user` (a `pwd` entry) runs the program as that user instead of the test's; the CA
        bundle is put in place before the ids change."""
        self.log_dir = log_dir
        log_dir.mkdir(parents=True, exist_ok=True)
        self._stdout = open(log_dir / "ostrelka.stdout", "wb")
        self._stderr = open(log_dir / "ostrelka.stderr", "wb")
        command = [str(binary), *arguments]
        if user is not None:
            command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                       "--init-groups", *command]
        if ca_bundle is not None and os.geteuid() == 0:
            command = [*with_private_mounts(_WITH_CA_BUNDLE), str(ca_bundle), *command]
        # exec all the way down: the process started here is the program itself.
        self.process = subprocess.Popen([*wrapper, *command], env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self._stdout,
                                        stderr=self._stderr, start_new_session=True, preexec_fn=die_with_parent)
        self.pid = self.process.pid

    @property
    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=30):
        """The exit status, waiting for the program to end by itself."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired as expired:
            raise TimeoutError(f"waited {timeout:.0f} s for the program to end") from expired

    def stderr(self):
        self._stderr.flush()
        return (self.log_dir / "ostrelka.stderr").read_text(encoding="utf-8", errors="replace")

    def windows(self, x11):
        """The program's visible top-level windows."""
        return x11.windows(pid=self.pid)

    def wait_windows(self, x11, count, timeout=30):
        """Waits until exactly `count` windows are visible and answers their ids."""
        if count == 0:
            wait_for(lambda: not self.windows(x11), "no window", timeout)
            return []

        def exactly():
            found = self.windows(x11)
            return found if len(found) == count else None

        return wait_for(exactly, lambda: f"{count} window(s); visible: {self.windows(x11)}", timeout)

    def close_all_windows(self, x11, timeout=30):
        """Closes every window as a user would and answers the exit status."""
        for window in self.windows(x11):
            x11.close(window)
        return self.wait_exit(timeout)

    def kill(self):
        """Ends the program and the web engine's helper processes it started."""
        if self.running:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        self._stdout.close()
        self._stderr.close()
