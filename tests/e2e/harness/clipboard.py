"""The X clipboard of the tests' display, read and held with xclip."""

import contextlib
import os
import subprocess

from .waiting import wait_for


def _environment(x11):
    return dict(os.environ, DISPLAY=x11.display, LC_ALL="C.UTF-8")


def clipboard_text(x11):
    """The clipboard's text, or None while nobody holds one."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                            env=_environment(x11), timeout=10)
    return result.stdout.decode(errors="replace") if result.returncode == 0 else None


@contextlib.contextmanager
def clipboard_holding(x11, text):
    """`text` on the clipboard, served by an xclip in the foreground until the block ends."""
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env=_environment(x11))
    try:
        owner.stdin.write(text.encode())
        owner.stdin.close()
        wait_for(lambda: clipboard_text(x11) == text, f"{text!r} on the clipboard")
        yield
    finally:
        owner.terminate()
        owner.wait()
