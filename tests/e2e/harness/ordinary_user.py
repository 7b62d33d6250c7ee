"""An ordinary user made for one test (no password, no home of its own, no sudo), removed at the
end together with every process it still runs."""

import os
import pwd
import signal
import subprocess
from pathlib import Path

from .peers import require_root


def _processes_of(uid):
    found = []
    for entry in Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and entry.stat().st_uid == uid:
                found.append(int(entry.name))
        except FileNotFoundError:
            continue
    return found


class OrdinaryUser:
    def __init__(self, name):
        require_root("making a user")
        self.name = name
        self.remove()  # a run that died may have left it
        subprocess.run(["useradd", "--no-create-home", "--user-group", "--shell",
                        "/usr/sbin/nologin", name], check=True)
        self.account = pwd.getpwnam(name)

    def own(self, *paths):
        """Gives the user these files and folders, with everything in them."""
        for path in paths:
            subprocess.run(["chown", "-R", f"{self.account.pw_uid}:{self.account.pw_gid}",
                            str(path)], check=True)

    @staticmethod
    def let_through(*folders):
        """Lets every user pass through these folders (not list them) to what the user owns."""
        for folder in folders:
            Path(folder).chmod(Path(folder).stat().st_mode | 0o111)

    def remove(self):
        try:
            account = pwd.getpwnam(self.name)
        except KeyError:
            return
        for pid in _processes_of(account.pw_uid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        subprocess.run(["userdel", "--force", self.name], check=True, capture_output=True)
