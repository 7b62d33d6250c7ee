"""A later launch that the desktop started brings the main window forward, against the
focus-stealing prevention of real compositors that otherwise keep it behind the window that has the
focus: on X11 inside GNOME's (mutter, headless, with Xwayland), where it also ends that launch's
startup notification, and natively on Wayland inside KDE's (KWin) and GNOME's with the token another
program asked the compositor for."""

import configparser
import itertools
from pathlib import Path

import pytest
from Xlib import X, Xatom
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

from harness import wait_for
from harness.activation_client import ActivationClient
from harness.peers import start_or_skip

DESKTOP_ENTRY = Path(__file__).resolve().parents[2] / "packaging/linux/com.dorvane.ostrelka.desktop"
_startup_ids = itertools.count(1)


def desktop_entry():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(DESKTOP_ENTRY, encoding="utf-8")
    return entry["Desktop Entry"]


class XClient:
    """A plain client of the compositor's X server, for what the command-line tools cannot do: a
    window that takes the focus, the server's clock and the startup messages sent to the root."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self._window = self.root.create_window(0, 0, 480, 320, 0, X.CopyFromParent, X.InputOutput,
                                               X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self._window.set_wm_name("another program")
        self._window.set_wm_class("another", "Another")
        self._pieces = {}
        self.startup_messages = []

    def atom(self, name):
        return self.display.intern_atom(name)

    def _events(self):
        while self.display.pending_events():
            yield self.display.next_event()

    def _collect(self, received):
        """Keeps the startup messages among `received` and answers the rest."""
        begin, more = self.atom("_NET_STARTUP_INFO_BEGIN"), self.atom("_NET_STARTUP_INFO")
        for received_event in received:
            if received_event.type != X.ClientMessage or received_event.client_type not in (begin, more):
                yield received_event
                continue
            sender = received_event.window.id
            if received_event.client_type == begin:
                self._pieces[sender] = b""
            text = self._pieces.get(sender, b"") + bytes(received_event.data[1])
            if b"\0" in text:
                self.startup_messages.append(text.split(b"\0")[0].decode())
                self._pieces.pop(sender, None)
            else:
                self._pieces[sender] = text

    def server_time(self):
        """The X server's time now, read off the event of a property change."""
        self._window.change_property(self.atom("OSTRELKA_TEST_CLOCK"), Xatom.STRING, 8, b"tick")
        self.display.flush()
        while True:
            for received in self._collect([self.display.next_event()]):
                if received.type == X.PropertyNotify and received.window.id == self._window.id:
                    return received.time

    def window_class(self, window):
        return self.display.create_resource_object("window", window).get_wm_class()

    def active_window(self):
        value = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return value.value[0] if value and len(value.value) else None

    def take_the_focus(self):
        """Shows the other program's window and makes it the active one, as a user's click would."""
        self._window.map()
        self.display.sync()
        request = xevent.ClientMessage(window=self._window, client_type=self.atom("_NET_ACTIVE_WINDOW"),
                                       data=(32, [2, self.server_time(), 0, 0, 0]))  # 2: a pager's
        self.root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()
        wait_for(lambda: self.active_window() == self._window.id, "the other window to be active")
        self.type_in_it()

    def type_in_it(self):
        """What the window manager learns when the user works in the other program: the time of
        the latest input there, after which no earlier request may take the focus away."""
        self._window.change_property(self.atom("_NET_WM_USER_TIME"), Xatom.CARDINAL, 32,
                                     [self.server_time()])
        self.display.sync()

    def wait_startup_message(self, message):
        def seen():
            for _ in self._collect(self._events()):
                pass
            return message in self.startup_messages

        wait_for(seen, lambda: f"{message!r} on the root window; seen: {self.startup_messages}")

    def close(self):
        self._window.destroy()
        self.display.close()


@pytest.fixture
def x_client(gnome, monkeypatch):
    monkeypatch.setenv("XAUTHORITY", str(gnome.xauthority))
    client = XClient(gnome.display)
    yield client
    client.close()


def test_a_later_launch_from_the_desktop_brings_the_main_window_forward_and_ends_its_startup(
        gnome, x_client, ostrelka, panel):
    x11 = gnome.x11()
    program = ostrelka(environment=gnome.environment())
    panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    # How the desktop knows the window for the launch it started from the entry.
    assert desktop_entry()["StartupNotify"] == "true"
    assert x_client.window_class(window)[1] == desktop_entry()["StartupWMClass"]
    x_client.take_the_focus()

    # What the desktop gives a program it starts from the application's entry: a fresh identifier
    # whose time stamp is that of the user's click.
    startup_id = f"gnome-shell/Ostrelka/{next(_startup_ids)}_TIME{x_client.server_time()}"
    later = ostrelka(environment=dict(gnome.environment(), DESKTOP_STARTUP_ID=startup_id))
    assert later.wait_exit() == 0, later.stderr()

    wait_for(lambda: x_client.active_window() == window, "the main window to be active")
    x_client.wait_startup_message(f"remove: ID={startup_id}")


@pytest.fixture
def start_other_program(wayland_compositor, tmp_path):
    """Starts another program's window on the compositor, which then makes it the active one."""
    started = []

    def start():
        started.append(start_or_skip("the Wayland activation client", lambda: ActivationClient(
            wayland_compositor.display, wayland_compositor.runtime,
            tmp_path / "activation-client.log")))
        return started[-1]

    yield start
    for client in started:
        client.stop()


def page_has_focus(panel, page):
    return panel.run(page, "return document.hasFocus();")["value"]


@pytest.mark.parametrize("wayland_compositor", ["kwin", "mutter"], indirect=True)
def test_on_wayland_a_later_launch_with_a_token_from_the_compositor_activates_the_main_window(
        wayland_compositor, ostrelka, panel, start_other_program):
    native = {"DISPLAY": None, "QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": wayland_compositor.display}
    ostrelka(environment=native)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    other_program = start_other_program()
    other_program.wait_active()
    wait_for(lambda: page_has_focus(panel, page) is False, "the main window to lose the focus")

    # What a launcher does when the user starts the program from it: it asks the compositor for a
    # token for the launch and hands it over in XDG_ACTIVATION_TOKEN.
    token = other_program.token()
    later = ostrelka(environment=dict(native, XDG_ACTIVATION_TOKEN=token))
    assert later.wait_exit() == 0, later.stderr()

    other_program.wait_lost_focus()
    wait_for(lambda: page_has_focus(panel, page), "the main window to be the active one")
