"""A click on a `bildir` notice brings the main window forward, restored and focused, from behind
another program's window or from the minimized state: on X11 with a real notification server
(dunst, which gives no token) and with a server's startup identifier (the recording server), and
natively on Wayland inside KDE's (KWin) and GNOME's (mutter) compositors, whose focus-stealing
prevention lets the window through only with the activation token the server passes for the
click. A notice closed without a click changes nothing."""

import os
import subprocess

import pytest

from harness import wait_for
from harness.activation_client import ActivationClient
from harness.peers import start_or_skip
from harness.x_client import XClient

WINDOW_MANAGER = True  # minimizing, stacking and focus need one


def notify(panel, page, title):
    assert panel.invoke(page, "bildir", {"baslik": title, "metin": ""}) == {"ok": True, "value": None}


def minimize(x11, program, window):
    subprocess.run(["xdotool", "windowminimize", "--sync", str(window)],
                   env=dict(os.environ, DISPLAY=x11.display), check=True)
    program.wait_windows(x11, 0)


@pytest.fixture
def other_program(desktop):
    client = XClient(desktop.display)
    yield client
    client.close()


def test_a_click_on_a_notice_brings_the_main_window_back_on_x11(
        ostrelka, panel, dunst, x11, other_program):
    program = ostrelka(environment={"DBUS_SESSION_BUS_ADDRESS": dunst.bus_address})
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)

    # Closed by the user without a click: the other program keeps the focus.
    other_program.take_the_focus()
    notify(panel, page, "Kapatılacak")
    dunst.wait_displayed(1)
    dunst.close_all()
    dunst.wait_displayed(0)
    notify(panel, page, "Arkadan")  # a round trip through the program after the close
    dunst.wait_displayed(1)
    assert other_program.active_window() != window

    # Behind another program's window.
    dunst.invoke_default_action()
    wait_for(lambda: other_program.active_window() == window, "the main window to be active")
    wait_for(lambda: x11.focused_window() == window, "the main window to have the focus")
    dunst.close_all()

    # Minimized.
    minimize(x11, program, window)
    other_program.take_the_focus()
    notify(panel, page, "Simge durumundan")
    dunst.wait_displayed(1)
    assert program.wait_windows(x11, 0) == []
    dunst.invoke_default_action()
    assert program.wait_windows(x11, 1) == [window]
    wait_for(lambda: other_program.active_window() == window, "the main window to be active")


def test_on_x11_a_servers_startup_id_for_the_click_is_used_and_ended(
        ostrelka, panel, desktop, x11, other_program):
    """A server on X11 passes the click as a startup identifier: the window asks with its time, and
    the startup notification it names is ended."""
    program = ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    other_program.take_the_focus()
    notify(panel, page, "Yeni görev")
    [notice] = wait_for(lambda: desktop.notifications() or None, "the notice")

    startup_id = f"notification-server/Ostrelka/1_TIME{other_program.server_time()}"
    desktop.activate_notification(notice["id"], activation_token=startup_id)
    wait_for(lambda: other_program.active_window() == window, "the main window to be active")
    other_program.wait_startup_message(f"remove: ID={startup_id}")


def page_has_focus(panel, page):
    return panel.run(page, "return document.hasFocus();")["value"]


@pytest.mark.parametrize("wayland_compositor", ["kwin", "mutter"], indirect=True)
def test_on_wayland_a_click_on_a_notice_activates_the_main_window_with_the_servers_token(
        wayland_compositor, ostrelka, panel, desktop, tmp_path):
    ostrelka(environment={"DISPLAY": None, "QT_QPA_PLATFORM": None,
                          "WAYLAND_DISPLAY": wayland_compositor.display})
    page = panel.wait_load(url=panel.panel_url("/panel"))
    # The notification server's own window, which the user clicks: the server asks the compositor
    # for a token with that click and passes it with ActivationToken.
    server_window = start_or_skip("the Wayland activation client", lambda: ActivationClient(
        wayland_compositor.display, wayland_compositor.runtime, tmp_path / "activation-client.log"))
    try:
        server_window.wait_active()
        wait_for(lambda: page_has_focus(panel, page) is False, "the main window to lose the focus")
        notify(panel, page, "Yeni mesaj")
        [notice] = wait_for(lambda: desktop.notifications() or None, "the notice")

        desktop.activate_notification(notice["id"], activation_token=server_window.token())
        server_window.wait_lost_focus()
        wait_for(lambda: page_has_focus(panel, page), "the main window to be the active one")
    finally:
        server_window.stop()
