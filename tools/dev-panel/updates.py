"""Update packages signed with the real minisign tool, by the development key or by another key."""

import base64
import io
import subprocess
import tarfile
import tempfile
import threading
from pathlib import Path

KEYS_DIR = Path(__file__).resolve().parent / "keys"
DEVELOPMENT_KEY = "development"
OTHER_KEY = "other"
# The first bytes by which the updater recognises a Debian package.
DEBIAN_PACKAGE_MAGIC = b"!<arch>\n"


class PackageStore:
    """Holds signed packages in memory; the update and website hosts serve them under /paket/."""

    def __init__(self, state_dir: Path):
        self._packages = {}
        self._lock = threading.Lock()
        self._secret_keys = {DEVELOPMENT_KEY: KEYS_DIR / "updater.key"}
        self._secret_keys[OTHER_KEY] = self._make_other_key(state_dir)

    @staticmethod
    def _make_other_key(state_dir: Path):
        secret, public = state_dir / "other.key", state_dir / "other.pub"
        subprocess.run(
            ["minisign", "-G", "-f", "-W", "-p", str(public), "-s", str(secret)],
            check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        )
        return secret

    def sign(self, content: bytes, key: str, trusted_comment=None, legacy=False):
        """Returns the minisign signature file's text. legacy signs the file itself ("Ed"), not its hash."""
        if key not in self._secret_keys:
            raise ValueError(f"unknown key {key!r}; use {DEVELOPMENT_KEY!r} or {OTHER_KEY!r}")
        with tempfile.TemporaryDirectory() as work:
            package, signature = Path(work) / "package", Path(work) / "package.minisig"
            package.write_bytes(content)
            command = ["minisign", "-S", "-s", str(self._secret_keys[key]), "-m", str(package),
                       "-x", str(signature)]
            if trusted_comment is not None:
                command += ["-t", trusted_comment]
            if legacy:
                command.append("-l")
            subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            return signature.read_text()

    def add(self, name: str, content: bytes, key: str, trusted_comment=None, legacy=False):
        """Stores and signs a package; the signature comes back as the manifest carries it."""
        if not name or "/" in name:
            raise ValueError("a package name is one path segment")
        minisig = self.sign(content, key, trusted_comment, legacy)
        with self._lock:
            self._packages[name] = content
        return {"name": name, "minisig": minisig,
                "signature": base64.b64encode(minisig.encode()).decode()}

    def get(self, name: str):
        with self._lock:
            return self._packages.get(name)

    def clear(self):
        with self._lock:
            self._packages.clear()


def debian_package_bytes(version: str) -> bytes:
    """A minimal Debian package of `version`: its control file names the version the updater
    reads; it holds no files, and nobody is meant to install it."""
    control = (f"Package: ostrelka\nVersion: {version}\nArchitecture: all\n"
               "Maintainer: Dorvane <destek@dorvane.example>\n"
               "Description: Ostrelka development package\n").encode()
    return DEBIAN_PACKAGE_MAGIC + b"".join([
        _ar_member("debian-binary", b"2.0\n"),
        _ar_member("control.tar.gz", _tar_gz({"./control": control})),
        _ar_member("data.tar.gz", _tar_gz({})),
    ])


def _tar_gz(files) -> bytes:
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w:gz", format=tarfile.GNU_FORMAT) as archive:
        for name, content in files.items():
            entry = tarfile.TarInfo(name)
            entry.size, entry.mode = len(content), 0o644
            archive.addfile(entry, io.BytesIO(content))
    return data.getvalue()


def _ar_member(name: str, content: bytes) -> bytes:
    header = f"{name:<16}{0:<12}{0:<6}{0:<6}{'100644':<8}{len(content):<10}`\n".encode()
    return header + content + (b"\n" if len(content) % 2 else b"")
