"""Real desktop services started by the tests. One that cannot run on this machine raises
PeerUnavailable, and the test that needs it is skipped with that reason printed; a peer that starts
and then misbehaves is a failure like any other."""

import os
import shutil
from pathlib import Path

import pytest


class PeerUnavailable(Exception):
    """Why a real service cannot run here."""


def require_program(path, package):
    """`path` as a string, or PeerUnavailable naming the Debian package that brings it."""
    found = shutil.which(str(path))
    if found is None:
        raise PeerUnavailable(f"{path} is missing; Debian's {package} brings it")
    return found


def require_root(service):
    if os.geteuid() != 0:
        raise PeerUnavailable(f"{service} runs as root; these tests run as an ordinary user")


def log_tail(path: Path, lines=15):
    """The end of a peer's log, for the reason of a failed start."""
    try:
        return "\n".join(path.read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return "(no log)"


def start_or_skip(name, start):
    """`start()`, or the test skipped with the reason why `name` cannot run here."""
    try:
        return start()
    except PeerUnavailable as reason:
        pytest.skip(f"{name} cannot run here: {reason}")
