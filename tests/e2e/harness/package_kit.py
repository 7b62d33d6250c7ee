"""The real PackageKit and polkit, as a desktop runs them, on a private system bus made from a copy
of Debian's own bus configuration: the machine's system bus is never touched. polkitd reads the
rules of the test's own folder (mounted over its rules folder in a mount namespace of its own), so
a rule granted here reaches no other program. PackageKit's apt backend installs into the machine's
package database, so the tests use a package of their own and remove it."""

import re
import subprocess
from pathlib import Path

from .lifetime import Processes, with_private_mounts
from .peers import PeerUnavailable, log_tail, require_program, require_root
from .session_bus import call
from .waiting import wait_for

DEBIAN_SYSTEM_BUS = Path("/usr/share/dbus-1/system.conf")
POLKITD = Path("/usr/lib/polkit-1/polkitd")
PACKAGEKITD = Path("/usr/libexec/packagekitd")
POLKIT_RULES = "/etc/polkit-1/rules.d"
# The action PackageKit asks polkit about for a package no distribution key signs.
INSTALL_UNTRUSTED = "org.freedesktop.packagekit.package-install-untrusted"

_RULE = """polkit.addRule(function(action, subject) {{
    if (action.id == "{action}" && subject.user == "{user}") {{
        return polkit.Result.YES;
    }}
}});
"""
_WITH_RULES = f'mount --bind "$1" {POLKIT_RULES} && shift && exec "$@"'


def system_bus_configuration(socket):
    """Debian's system bus configuration, listening on `socket`, run in the foreground by a test."""
    text = DEBIAN_SYSTEM_BUS.read_text()
    text = re.sub(r"<listen>.*?</listen>", f"<listen>unix:path={socket}</listen>", text)
    text = re.sub(r"<fork/>|<pidfile>.*?</pidfile>|<syslog/>", "", text)
    text = re.sub(r"<include [^>]*if_selinux_enabled[^>]*>.*?</include>", "", text)
    # A relative include folder would be looked for beside the copy.
    return text.replace("<includedir>system.d</includedir>",
                        f"<includedir>{DEBIAN_SYSTEM_BUS.parent / 'system.d'}</includedir>")


class RealPackageKit:
    """`grants` are (user, polkit action) pairs that polkit answers yes without asking, as if an
    administrator had typed the password into the desktop's agent; everything else gets polkit's
    defaults, and no agent runs."""

    def __init__(self, work: Path, grants=()):
        require_root("PackageKit with polkit")
        for program, package in ((POLKITD, "polkitd"), (PACKAGEKITD, "packagekit")):
            require_program(program, package)
        work.mkdir(parents=True, exist_ok=True)
        self.work = work
        self._processes = Processes()
        try:
            self.address = self._start_bus()
            self._environment = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
                                 "DBUS_SYSTEM_BUS_ADDRESS": self.address}
            self._start_polkit(grants)
            self._start_package_kit()
        except BaseException:
            self._processes.stop()
            raise

    def _start_bus(self):
        socket = self._processes.socket_path("system_bus_socket")
        # The bus runs as Debian's messagebus user and serves every user, as the real one does.
        socket.parent.chmod(0o755)
        configuration = self.work / "system.conf"
        configuration.write_text(system_bus_configuration(socket))
        return self._processes.bus(f"--config-file={configuration}")

    def _start_polkit(self, grants):
        # polkitd reads its rules as its own user: the folder is outside the test's own, private
        # one.
        rules = self._processes.folder()
        rules.chmod(0o755)
        for number, (user, action) in enumerate(grants):
            rule = rules / f"{50 + number}-ostrelka-e2e.rules"
            rule.write_text(_RULE.format(action=action, user=user))
            rule.chmod(0o644)
        self._spawn("polkitd", [*with_private_mounts(_WITH_RULES), str(rules), str(POLKITD),
                                "--no-debug"],
                    "org.freedesktop.PolicyKit1")

    def _start_package_kit(self):
        # Without --keep-environment PackageKit forgets the bus address and looks for the
        # machine's bus; the timer would end it while a test waits.
        self._spawn("packagekitd", [str(PACKAGEKITD), "--keep-environment", "--disable-timer"],
                    "org.freedesktop.PackageKit")

    def _spawn(self, name, command, bus_name):
        log = self.work / f"{name}.log"
        process = self._processes.spawn(command, env=self._environment, stdout=open(log, "wb"),
                                        stderr=subprocess.STDOUT)

        def on_the_bus():
            if process.poll() is not None:
                raise PeerUnavailable(f"{name} ended at start:\n{log_tail(log)}")
            return call(self.address, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus", "NameHasOwner", bus_name)

        wait_for(on_the_bus, f"{name} on the private system bus")

    def stop(self):
        self._processes.stop()


def installed_version(package):
    """The version dpkg has installed of `package`, or None."""
    shown = subprocess.run(["dpkg-query", "--show", "--showformat=${db:Status-Status} ${Version}",
                            package], capture_output=True, text=True)
    status, _, version = shown.stdout.partition(" ")
    return version if shown.returncode == 0 and status == "installed" else None


def remove_package(package):
    subprocess.run(["dpkg", "--purge", package], check=True, stdout=subprocess.DEVNULL)


def build_package(tree: Path, package, version, destination: Path):
    """A small real Debian package with one documentation file."""
    documentation = tree / "usr" / "share" / "doc" / package
    documentation.mkdir(parents=True)
    (documentation / "README").write_text(f"{package} {version}\n")
    (tree / "DEBIAN").mkdir()
    (tree / "DEBIAN" / "control").write_text(
        f"Package: {package}\nVersion: {version}\nArchitecture: all\n"
        "Maintainer: Dorvane <destek@dorvane.example>\nDescription: Ostrelka test package\n")
    subprocess.run(["dpkg-deb", "--root-owner-group", "--build", str(tree), str(destination)],
                   check=True, stdout=subprocess.DEVNULL)
    return destination.read_bytes()
