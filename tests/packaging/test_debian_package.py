#!/usr/bin/python3
"""Builds the Debian package from a build tree, checks its contents and metadata, installs it into
a throwaway root and checks that the desktop resolves ostrelka:// links to our entry there, and
that lintian finds no errors."""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

BUILD = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else Path("build").resolve()
REPOSITORY = Path(__file__).resolve().parents[2]
EXPECTED_FILES = [
    "./usr/bin/ostrelka",
    "./usr/libexec/ostrelka/ostrelka-shell",
    "./usr/libexec/ostrelka/qtwebengine_dictionaries/tr-TR.bdic",
    "./usr/libexec/ostrelka/qtwebengine_dictionaries/en-US.bdic",
    "./usr/share/applications/com.dorvane.ostrelka.desktop",
    "./usr/share/icons/hicolor/32x32/apps/com.dorvane.ostrelka.png",
    "./usr/share/icons/hicolor/128x128/apps/com.dorvane.ostrelka.png",
    "./usr/share/icons/hicolor/256x256/apps/com.dorvane.ostrelka.png",
    "./usr/share/metainfo/com.dorvane.ostrelka.metainfo.xml",
    "./usr/share/doc/ostrelka/copyright",
    "./usr/share/doc/ostrelka/changelog.gz",
]


def release_mark():
    """The mark of the release this machine runs, which the package is built for: "+deb12"."""
    fields = dict(line.split("=", 1) for line in Path("/etc/os-release").read_text().splitlines()
                  if "=" in line)
    assert fields["ID"] == "debian", "packages are built on Debian"
    return "+deb" + fields["VERSION_ID"].strip('"')


PACKAGE_VERSION = os.environ["OSTRELKA_VERSION"] + "~dev" + release_mark()  # CTest passes the build's


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options).stdout


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="ostrelka-package-"))
        run("cpack", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(cls.work / "out"))
        # The tests' build carries the development key: its package says so, and names the release
        # it is for in its version and file name.
        [cls.package] = (cls.work / "out").glob(f"ostrelka_{PACKAGE_VERSION}_*.deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_contents(self):
        listed = [line.split()[-1] for line in run("dpkg-deb", "-c", str(self.package)).splitlines()]
        for path in EXPECTED_FILES:
            self.assertIn(path, listed)

    def test_metadata_names_the_runtime_packages(self):
        fields = run("dpkg-deb", "-f", str(self.package), "Package", "Version", "Depends",
                     "Recommends")
        self.assertIn("Package: ostrelka", fields)
        self.assertIn(f"Version: {PACKAGE_VERSION}\n", fields)
        for dependency in ("libqt6webenginecore6", "libqt6widgets6", "libsodium23", "libcurl4",
                           "qt6-wayland", "libqt6printsupport6", "libcups2"):
            self.assertIn(dependency, fields)
        # Without the settings portal's platform theme the pages stay light on a dark desktop; Qt
        # 6.4 (Debian 12) cannot follow the desktop's choice, so there it is not needed.
        theme = "qt6-xdgdesktopportal-platformtheme"
        if release_mark() == "+deb12":
            self.assertNotIn(theme, fields)
        else:
            self.assertIn(theme, fields)
        self.assertIn("Recommends: packagekit", fields)

    def test_a_development_build_says_so(self):
        description = run("dpkg-deb", "-f", str(self.package), "Description")
        self.assertIn("development build of Ostrelka, not for users", description)

    def test_installed_entry_handles_ostrelka_links(self):
        root = self.work / "root"
        run("dpkg-deb", "-x", str(self.package), str(root))
        data = root / "usr" / "share"
        run("update-desktop-database", str(data / "applications"))
        environment = {
            "PATH": os.environ["PATH"], "HOME": str(self.work),
            "XDG_DATA_HOME": str(data), "XDG_DATA_DIRS": str(data),
            "XDG_CONFIG_HOME": str(self.work / "config"), "XDG_CONFIG_DIRS": str(self.work / "config"),
        }
        handler = run("xdg-mime", "query", "default", "x-scheme-handler/ostrelka", env=environment)
        self.assertEqual(handler.strip(), "com.dorvane.ostrelka.desktop")
        run("desktop-file-validate", str(data / "applications" / "com.dorvane.ostrelka.desktop"))

    def test_no_file_names_the_development_ca(self):
        # Only a development build's updater trusts the CA that the development panel keeps in
        # the user's cache folder, at "ostrelka-dev-panel/ca.pem" (cmake/BuildConfig.cmake); the
        # package trusts the system store alone. The compiler may keep that path as the 8- or
        # 16-byte blocks it copies, not in one piece: every such block holds "dev-pan".
        root = self.work / "contents"
        run("dpkg-deb", "-x", str(self.package), str(root))
        files = [path for path in root.rglob("*") if path.is_file()]
        self.assertIn(root / "usr" / "libexec" / "ostrelka" / "ostrelka-shell", files)
        for path in files:
            self.assertFalse(b"dev-pan" in path.read_bytes(), f"{path} names the development CA")

    def test_lintian_reports_no_errors(self):
        result = subprocess.run(["lintian", "--fail-on", "error", "--allow-root", str(self.package)],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class ReleasePackage(unittest.TestCase):
    """The one command that builds a release refuses what would make it a development build."""

    RELEASE = {"OSTRELKA_PANEL_HOST": "panel.dorvane.example",
               "OSTRELKA_UPDATE_HOST": "guncelleme.dorvane.example",
               "OSTRELKA_WEBSITE_HOST": "www.dorvane.example",
               "OSTRELKA_SUPPORT_EMAIL": "destek@dorvane.example",
               "OSTRELKA_UPDATER_PUBKEY": "UldTcmVsZWFzZWtleQo="}
    DEVELOPMENT_KEY = (REPOSITORY / "tools" / "dev-panel" / "keys" / "updater.pub.b64").read_text()

    def test_refuses_the_development_key_and_loopback_hosts(self):
        cases = [
            ("development key", {"OSTRELKA_UPDATER_PUBKEY": self.DEVELOPMENT_KEY},
             "the development updater key"),
            ("development key with another comment",
             {"OSTRELKA_UPDATER_PUBKEY": key_file(DEVELOPMENT_KEY_LINE, "ein Schlüssel")},
             "the development updater key"),
            ("loopback panel", {"OSTRELKA_PANEL_HOST": "panel.localhost"},
             "the loopback host panel.localhost"),
            ("loopback address", {"OSTRELKA_UPDATE_HOST": "127.0.0.1"},
             "the loopback host 127.0.0.1"),
            ("no key at all", {"OSTRELKA_UPDATER_PUBKEY": ""}, "set OSTRELKA_UPDATER_PUBKEY"),
        ]
        for name, changed, reason in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                result = subprocess.run(
                    [str(REPOSITORY / "scripts" / "build-release-package"), folder + "/build"],
                    env={**os.environ, **self.RELEASE, **changed}, capture_output=True,
                    text=True)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(reason, " ".join(result.stderr.split()))
                self.assertFalse((Path(folder) / "build" / "src" / "app").exists())


DEVELOPMENT_KEY_LINE = (REPOSITORY / "tools" / "dev-panel" / "keys" /
                        "updater.pub").read_text().splitlines()[1]


def key_file(key_line, comment="minisign public key", line_end="\n"):
    """A public key as the build takes it: the two-line key file, Base64 as one line."""
    text = f"untrusted comment: {comment}{line_end}{key_line}{line_end}"
    return base64.b64encode(text.encode()).decode()


def key_line_with(key_id=None, key=None):
    """The development key's line with its key id or its key bytes replaced."""
    raw = bytearray(base64.b64decode(DEVELOPMENT_KEY_LINE))
    if key_id is not None:
        raw[2:10] = key_id
    if key is not None:
        raw[10:42] = key
    return base64.b64encode(bytes(raw)).decode()


class DevelopmentKeyRecognition(unittest.TestCase):
    """The build knows the development key by its key id and key bytes, however its file reads: the
    release refusal and the package's ~dev mark both ask cmake/DevelopmentKey.cmake."""

    def test_the_key_line_decides_not_the_text(self):
        cases = [
            ("as committed", (REPOSITORY / "tools" / "dev-panel" / "keys" /
                              "updater.pub.b64").read_text().strip(), "development"),
            ("another comment", key_file(DEVELOPMENT_KEY_LINE, "ein Schlüssel"), "development"),
            ("Windows line ends", key_file(DEVELOPMENT_KEY_LINE, line_end="\r\n"), "development"),
            ("Base64 broken into lines",
             "\n".join(textwrap.wrap(key_file(DEVELOPMENT_KEY_LINE), 20)), "development"),
            ("its key bytes under another id", key_file(key_line_with(key_id=bytes(8))),
             "development"),
            ("its id over other key bytes", key_file(key_line_with(key=bytes(32))), "development"),
            ("another key", key_file(key_line_with(key_id=bytes(8), key=bytes(32))), "other"),
            ("no key file", "UldTcmVsZWFzZWtleQo=", "other"),
            ("not Base64", "!!!", "other"),
        ]
        for name, key, expected in cases:
            with self.subTest(name):
                result = subprocess.run(
                    ["cmake", f"-DKEY={key}", "-P", str(REPOSITORY / "cmake" / "DevelopmentKey.cmake")],
                    capture_output=True, text=True, check=True)
                self.assertEqual(result.stderr.strip(), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
