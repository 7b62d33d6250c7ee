"""The end of a session ends the program in order: SIGTERM (what systemd and the desktop send at
logout), SIGHUP, SIGINT and an X11 session manager's end write the window placement, flush what the
web engine keeps in memory and give status 0, as closing the last window does; no page's leave
question holds the exit."""

import json
import os
import re
import signal
import subprocess

import pytest

from harness import wait_for
from harness.page_input import click_element
from harness.session_manager import SessionManager

WINDOW_MANAGER = True


def frame_corner(x11, window):
    """The window manager frame's top-left corner, which the placement record keeps."""
    output = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=True,
                            env=dict(os.environ, DISPLAY=x11.display), capture_output=True,
                            text=True).stdout
    left, _, top, _ = (int(n) for n in re.findall(r"\d+", output.partition("=")[2]))
    inner = x11.geometry(window)
    return inner.x - left, inner.y - top


def move_frame(x11, window, x, y):
    before = frame_corner(x11, window)
    inner = x11.geometry(window)
    subprocess.run(["xdotool", "windowmove", "--sync", str(window),
                    str(x + inner.x - before[0]), str(y + inner.y - before[1])],
                   env=dict(os.environ, DISPLAY=x11.display), check=True)
    wait_for(lambda: frame_corner(x11, window) == (x, y),
             lambda: f"the frame at {(x, y)}: {frame_corner(x11, window)}")


# Unsaved work with a leave question in the page, which the user has interacted with.
LEAVE_QUESTION = "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'taslak'; }); return 1;"


@pytest.mark.parametrize("session_end", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT],
                         ids=lambda number: signal.Signals(number).name)
def test_a_session_end_signal_writes_the_moved_placement_and_ends_with_status_zero(
        panel, x11, home, session_end, start_on_panel):
    program, page, window = start_on_panel()
    # The session's end does not ask the page.
    assert panel.run(page, LEAVE_QUESTION)["ok"]
    click_element(panel, x11, window, page, "h1")
    move_frame(x11, window, 140, 90)

    os.kill(program.pid, session_end)

    assert program.wait_exit() == 0, program.stderr()
    saved = json.loads(home.placement_file.read_text())["main"]
    assert (saved["x"], saved["y"]) == (140, 90)


def test_sigterm_ends_the_program_while_the_leave_question_is_open(
        panel, x11, home, start_on_panel):
    program, page, window = start_on_panel()
    assert panel.run(page, LEAVE_QUESTION)["ok"]
    click_element(panel, x11, window, page, "h1")
    x11.close(window)
    program.wait_windows(x11, 2)  # the window and the question over it

    os.kill(program.pid, signal.SIGTERM)

    assert program.wait_exit() == 0, program.stderr()
    assert "main" in json.loads(home.placement_file.read_text())


def test_the_end_of_an_x11_session_ends_the_program_in_order(ostrelka, panel, x11, home):
    manager = SessionManager()
    try:
        program = ostrelka(environment=manager.environment())
        page = panel.wait_load(url=panel.panel_url("/panel"))
        [window] = program.wait_windows(x11, 1)
        wait_for(manager.registered.is_set, "the program's registration with the session manager")
        assert panel.run(page, LEAVE_QUESTION)["ok"]
        click_element(panel, x11, window, page, "h1")
        move_frame(x11, window, 160, 110)

        manager.end_session()

        assert program.wait_exit() == 0, program.stderr()
        assert manager.saved.is_set()
        saved = json.loads(home.placement_file.read_text())["main"]
        assert (saved["x"], saved["y"]) == (160, 110)
    finally:
        manager.stop()


def test_a_cookie_set_just_before_sigterm_is_there_after_the_next_start(panel, start_on_panel):
    program, page, _ = start_on_panel()
    assert panel.run(page, "document.cookie = 'taslak=kayitli; max-age=86400; path=/';"
                           " await fetch('/panel?cerez'); return 1;")["ok"]
    # The page hands a new cookie to the engine's network side on its own time: once a request
    # carries it, the engine holds it, in memory until the orderly exit writes it to disk.
    wait_for(lambda: any("taslak=kayitli" in request["headers"].get("cookie", "")
                         for request in panel.requests(path="/panel", query="cerez")),
             "a request that carries the cookie")
    os.kill(program.pid, signal.SIGTERM)
    assert program.wait_exit() == 0, program.stderr()

    _, page, _ = start_on_panel()
    cookies = panel.run(page, "return document.cookie;")["value"]
    assert "taslak=kayitli" in cookies.split("; ")
