"""What the X server knows about the program's windows, and input and screenshots through it."""

import ctypes
import ctypes.util
import os
import re
import subprocess
from dataclasses import dataclass


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int


class X11:
    def __init__(self, display, xauthority=None):
        self.display = display
        self._environment = dict(os.environ, DISPLAY=display, LC_ALL="C.UTF-8")
        if xauthority is not None:
            self._environment["XAUTHORITY"] = str(xauthority)

    def _run(self, *command, check=True):
        result = subprocess.run(command, env=self._environment, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)}: {result.stderr.strip()}")
        return result.stdout

    # Finding windows.
    def windows(self, pid=None, title=None):
        """Visible top-level windows (ids), optionally of one process and with an exact title."""
        command = ["xdotool", "search", "--all", "--onlyvisible"]
        if pid is not None:
            command += ["--pid", str(pid)]
        command += ["--name", f"^{re.escape(title)}$" if title is not None else "."]
        return [int(line) for line in self._run(*command, check=False).split()]

    def title(self, window):
        return self._string_property(window, "_NET_WM_NAME") or self._string_property(window, "WM_NAME")

    def role(self, window):
        """WM_WINDOW_ROLE, by which a session manager tells windows of one program apart."""
        return self._string_property(window, "WM_WINDOW_ROLE")

    def _string_property(self, window, name):
        output = self._run("xprop", "-id", str(window), name, check=False)
        found = re.search(r'= "(.*)"\s*$', output)
        return found.group(1) if found else None

    # Geometry and size hints.
    def geometry(self, window):
        """The window's inner area: position on the screen and size."""
        output = self._run("xwininfo", "-id", str(window))
        value = {key: int(re.search(rf"{key}:\s+(-?\d+)", output).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        return Geometry(value["Absolute upper-left X"], value["Absolute upper-left Y"],
                        value["Width"], value["Height"])

    def screen_size(self):
        output = self._run("xwininfo", "-root")
        return (int(re.search(r"Width:\s+(\d+)", output).group(1)),
                int(re.search(r"Height:\s+(\d+)", output).group(1)))

    def minimum_size(self, window):
        """The program-specified minimum size from WM_NORMAL_HINTS, or None."""
        output = self._run("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        found = re.search(r"minimum size: (\d+) by (\d+)", output)
        return (int(found.group(1)), int(found.group(2))) if found else None

    def icons(self, window):
        """_NET_WM_ICON as a list of (width, height, ARGB pixel list)."""
        # As plain numbers (xprop otherwise draws icons as text art), and all of them.
        output = self._run("xprop", "-id", str(window), "-notype", "-len", "100000000",
                           "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON", check=False)
        numbers = [int(n) for n in re.findall(r"\d+", output.partition("=")[2])]
        images = []
        while len(numbers) >= 2:
            width, height = numbers[0], numbers[1]
            images.append((width, height, numbers[2:2 + width * height]))
            numbers = numbers[2 + width * height:]
        return images

    def focused_window(self):
        return int(self._run("xdotool", "getwindowfocus", "-f").strip())

    # Acting on windows.
    def resize(self, window, width, height):
        self._run("xdotool", "windowsize", "--sync", str(window), str(width), str(height))

    def focus(self, window):
        self._run("xdotool", "windowactivate", "--sync", str(window), check=False)
        self._run("xdotool", "windowfocus", "--sync", str(window))

    def press(self, window, *keys):
        """Focuses the window and types key combinations in xdotool's names (ctrl+n, F5, ...)."""
        self.focus(window)
        self._run("xdotool", "key", "--clearmodifiers", *keys)

    def type_text(self, window, text):
        """Focuses the window and types `text` as the keyboard would."""
        self.focus(window)
        self._run("xdotool", "type", "--clearmodifiers", "--delay", "50", text)

    def click(self, window, x, y, button=1, modifiers=()):
        """A click at (x, y) inside the window's inner area, holding modifier keys (ctrl, shift)."""
        self.focus(window)
        command = ["xdotool", "mousemove", "--window", str(window), str(x), str(y)]
        for key in modifiers:
            command += ["keydown", key]
        command += ["click", str(button)]
        for key in modifiers:
            command += ["keyup", key]
        self._run(*command)

    def click_in_page(self, window, viewport_point, modifiers=(), button=1):
        """Clicks a point of the page given as (x, y, viewport width, viewport height); the web view
        fills the window below the menu bar."""
        x, y, view_width, view_height = viewport_point
        geometry = self.geometry(window)
        self.click(window, round(x + geometry.width - view_width),
                   round(y + geometry.height - view_height), button=button, modifiers=modifiers)

    def screenshot(self, path, window=None):
        self._run("import", "-window", "root" if window is None else str(window), str(path))
        return path

    def close(self, window):
        """Asks the window to close as its close button would (WM_DELETE_WINDOW)."""
        _send_delete_window(self.display, window, self._environment.get("XAUTHORITY"))


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _send_delete_window(display_name, window, xauthority=None):
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # libX11 reads the authority file's name from the environment when it connects.
    previous = os.environ.get("XAUTHORITY")
    if xauthority is not None:
        os.environ["XAUTHORITY"] = xauthority
    try:
        connection = xlib.XOpenDisplay(display_name.encode())
    finally:
        if previous is None:
            os.environ.pop("XAUTHORITY", None)
        else:
            os.environ["XAUTHORITY"] = previous
    if not connection:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)
