"""A throwaway HOME: XDG folders, a Downloads folder, an NSS database that trusts the development
panel's CA, and a recording xdg-open first on PATH."""

import json
import subprocess
from pathlib import Path

from . import xdg_open_recorder

CA_NICKNAME = "Ostrelka development CA"


class ThrowawayHome:
    def __init__(self, root: Path, ca_path: Path):
        self.root = root
        self.config = root / ".config"
        self.data = root / ".local" / "share"
        self.cache = root / ".cache"
        self.runtime = root / ".run"
        self.downloads = root / "Downloads"
        self.bin = root / ".e2e" / "bin"
        self.xdg_open_record = root / ".e2e" / "xdg-open.jsonl"
        for folder in (self.config, self.data, self.cache, self.downloads):
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        (self.config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        xdg_open_recorder.install(self.bin, self.xdg_open_record)
        self._trust(ca_path)

    def _trust(self, ca_path):
        nssdb = self.root / ".pki" / "nssdb"
        nssdb.mkdir(parents=True, exist_ok=True)
        database = f"sql:{nssdb}"
        subprocess.run(["certutil", "-d", database, "-N", "--empty-password"], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["certutil", "-d", database, "-A", "-t", "C,,", "-n", CA_NICKNAME,
                        "-i", str(ca_path)], check=True)

    @property
    def placement_file(self):
        return self.config / "com.dorvane.ostrelka" / ".window-state.json"

    def environment(self):
        return {
            "HOME": str(self.root),
            "XDG_CONFIG_HOME": str(self.config),
            "XDG_DATA_HOME": str(self.data),
            "XDG_CACHE_HOME": str(self.cache),
            "XDG_RUNTIME_DIR": str(self.runtime),
        }

    def xdg_open_calls(self):
        """The argument lists xdg-open was called with, oldest first."""
        if not self.xdg_open_record.exists():
            return []
        lines = self.xdg_open_record.read_text(encoding="utf-8").splitlines()
        return [json.loads(line)["args"] for line in lines if line]
