"""Processes the harness starts end with the test process, even when it dies without cleaning up."""

import ctypes
import signal

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    """For subprocess's preexec_fn: the child gets SIGTERM when the test process ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
