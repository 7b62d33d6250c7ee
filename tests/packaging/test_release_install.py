"""Installs the Debian package of this build, as a new user would, into a fresh minimal root of the
release it is built on (debootstrap --variant=minbase): apt-get finds every library it needs, none
is missing for the program or the web engine's process, the AppArmor profile is put in place only
where AppArmor 4 reads it, and the installed program, started in that root, shows the development
panel, whose page gets the program's version from the bridge.

Runs as root in a mount namespace of its own (CTest starts it under `unshare --mount`), so that what
it mounts into the root goes away with it."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPOSITORY / "tests" / "e2e"))

from harness import Desktop, DevPanel, Program, ThrowawayHome, X11, program_environment  # noqa: E402

BUILD = Path(os.environ.get("OSTRELKA_BUILD", REPOSITORY / "build")).resolve()
VERSION = os.environ["OSTRELKA_VERSION"]  # the build's, which CTest passes
WEB_ENGINE_PROCESS_PACKAGE = "libqt6webenginecore6-bin"


def os_release():
    return dict(line.split("=", 1) for line in Path("/etc/os-release").read_text().splitlines()
                if "=" in line)


RELEASE = "debian" + os_release()["VERSION_ID"].strip('"')


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


def in_root(root, *command):
    return run("chroot", str(root), "/usr/bin/env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
               "LANG=C.UTF-8", "DEBIAN_FRONTEND=noninteractive", *command)


class Root:
    """A fresh minimal root of this machine's release with the machine's /proc, /sys and /dev, and
    a path of the machine seen at the same path inside it."""

    def __init__(self, folder: Path):
        self.folder = folder
        self._mounted = []
        subprocess.run([str(REPOSITORY / "scripts" / "release-root"), RELEASE, str(folder)],
                       check=True)
        for kind, source, target in (("proc", "proc", "proc"), ("rbind", "/sys", "sys"),
                                     ("rbind", "/dev", "dev")):
            self._mount(kind, source, folder / target)
        shutil.copy("/etc/resolv.conf", folder / "etc" / "resolv.conf")

    def _mount(self, kind, source, target: Path):
        target.mkdir(parents=True, exist_ok=True)
        if kind == "proc":
            run("mount", "-t", "proc", "proc", str(target))
        else:
            run("mount", f"--{kind}", str(source), str(target))
        self._mounted.append(target)

    def show(self, path: Path):
        """Makes a folder of the machine visible at its own path inside the root."""
        self._mount("rbind", path, self.folder / path.relative_to("/"))

    def remove(self):
        for target in reversed(self._mounted):
            subprocess.run(["umount", "--recursive", "--lazy", str(target)], capture_output=True)
        subprocess.run(["rm", "-rf", "--one-file-system", str(self.folder)], capture_output=True)


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    out = tmp_path_factory.mktemp("package")
    run("cpack", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(out))
    [made] = out.glob("ostrelka_*.deb")
    return made


@pytest.fixture(scope="module")
def installed(package, tmp_path_factory):
    """The fresh root with the package installed by apt-get, as `apt install ./….deb` does; on
    Debian 13 also with AppArmor, whose profile folder the package looks for."""
    root = Root(tmp_path_factory.mktemp("fresh") / "root")
    try:
        shutil.copy(package, root.folder / "root" / package.name)
        extra = ["apparmor"] if RELEASE != "debian12" else []
        in_root(root.folder, "apt-get", "update", "-q")
        in_root(root.folder, "apt-get", "install", "-y", "-q", "--no-install-recommends",
                f"/root/{package.name}", *extra)
        yield root
    finally:
        root.remove()


def test_the_package_names_its_release(package):
    mark = "+deb" + RELEASE.removeprefix("debian")
    assert package.name.startswith(f"ostrelka_{VERSION}") and f"{mark}_" in package.name
    assert run("dpkg-deb", "-f", str(package), "Version").strip().endswith(mark)


def test_no_library_is_missing(installed):
    engine_process = [path for path in in_root(installed.folder, "dpkg", "-L",
                                                  WEB_ENGINE_PROCESS_PACKAGE).split()
                      if path.endswith("/QtWebEngineProcess")]
    assert engine_process, "the web engine's process is not installed"
    for program in ["/usr/bin/ostrelka", "/usr/libexec/ostrelka/ostrelka-shell", *engine_process]:
        libraries = in_root(installed.folder, "ldd", program)
        assert "not found" not in libraries, f"{program}:\n{libraries}"


def test_the_apparmor_profile_is_in_place_only_where_apparmor_4_reads_it(installed):
    profile = installed.folder / "etc" / "apparmor.d" / "ostrelka"
    if RELEASE == "debian12":
        # AppArmor 3 cannot read the profile; the package leaves it out.
        assert not profile.exists()
        return
    assert profile.exists()
    # Parsed and compiled as the system would load it, without a kernel to load it into.
    in_root(installed.folder, "apparmor_parser", "--skip-kernel-load", "--skip-cache",
            "--quiet", "/etc/apparmor.d/ostrelka")


def test_the_installed_program_shows_the_panel(installed):
    # Under /tmp: the panel's and the bus's sockets need short paths, and the root sees /tmp.
    work = Path(tempfile.mkdtemp(prefix="ostrelka-release-"))
    desktop = Desktop(work / "desktop")
    dev_panel = DevPanel(work / "dev-panel")
    try:
        home = ThrowawayHome(work / "home", dev_panel.ca_path)
        # The program in the root reaches the machine's display, session bus and this test's
        # folders at their own paths.
        installed.show(Path("/tmp"))
        program = Program(Path("/usr/bin/ostrelka"), [], program_environment(desktop, home),
                          work / "run", wrapper=("chroot", str(installed.folder)))
        try:
            page = dev_panel.wait_load(url=dev_panel.panel_url("/panel"), timeout=60)
            assert dev_panel.invoke(page, "surum") == {"ok": True, "value": VERSION}
            program.wait_windows(X11(desktop.display), 1)
        except Exception:
            print(program.stderr())
            raise
        finally:
            program.kill()
    finally:
        dev_panel.stop()
        desktop.stop()
        shutil.rmtree(work, ignore_errors=True)
