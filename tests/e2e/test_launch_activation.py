"""A later launch that the desktop started brings the main window forward, against the
focus-stealing prevention of real compositors that otherwise keep it behind the window that has the
focus: on X11 inside GNOME's (mutter, headless, with Xwayland), where it also ends that launch's
startup notification, and natively on Wayland inside KDE's (KWin) and GNOME's with the token another
program asked the compositor for."""

import configparser
import itertools
from pathlib import Path

import pytest

from harness import wait_for
from harness.activation_client import ActivationClient
from harness.peers import start_or_skip
from harness.x_client import XClient

DESKTOP_ENTRY = Path(__file__).resolve().parents[2] / "packaging/linux/com.dorvane.ostrelka.desktop"
_startup_ids = itertools.count(1)


def desktop_entry():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(DESKTOP_ENTRY, encoding="utf-8")
    return entry["Desktop Entry"]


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
