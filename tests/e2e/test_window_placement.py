"""Window placement across runs, under a real window manager: the placement file written at an
orderly exit and applied to each window as it opens."""

import json
import os
import re
import subprocess

import pytest

from harness import wait_for

WINDOW_MANAGER = True
FACTORY_SIZE = (1360, 860)
FIELDS = ("width", "height", "x", "y", "prev_x", "prev_y",
          "maximized", "visible", "decorated", "fullscreen")


def record(width=1200, height=800, x=100, y=80, prev_x=None, prev_y=None, maximized=False,
           visible=True, decorated=True, fullscreen=False):
    values = dict(width=width, height=height, x=x, y=y,
                  prev_x=x if prev_x is None else prev_x, prev_y=y if prev_y is None else prev_y,
                  maximized=maximized, visible=visible, decorated=decorated, fullscreen=fullscreen)
    return {key: values[key] for key in FIELDS}


def pretty(records):
    """The file's exact text form: two-space indent, no final newline."""
    return json.dumps(records, indent=2)


def write_file(home, text):
    home.placement_file.parent.mkdir(parents=True, exist_ok=True)
    data = text.encode() if isinstance(text, str) else text
    home.placement_file.write_bytes(data)


def x_tool(x11, *command):
    """Runs an X client (xprop, wmctrl, xdotool) on the test's display."""
    return subprocess.run(command, env=dict(os.environ, DISPLAY=x11.display), check=True,
                          capture_output=True, text=True).stdout


def frame_extents(x11, window):
    """(left, right, top, bottom) of the window manager's frame."""
    output = x_tool(x11, "xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    return tuple(int(n) for n in re.findall(r"\d+", output.partition("=")[2]))


# The menu bar's height above the web content, measured on the first window against the page's
# own size: a record keeps the content's size, without the menu bar.
menu_bar = {}


def outer(x11, window):
    """The frame's top-left corner and the content size: what a record stores."""
    left, _, top, _ = frame_extents(x11, window)
    inner = x11.geometry(window)
    return inner.x - left, inner.y - top, inner.width, inner.height - menu_bar["height"]


def resize_content(x11, window, width, height):
    x11.resize(window, width, height + menu_bar["height"])


def wm_states(x11, window):
    output = x_tool(x11, "xprop", "-id", str(window), "_NET_WM_STATE")
    return set(re.findall(r"_NET_WM_STATE_\w+", output))


def is_maximized(x11, window):
    return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= wm_states(x11, window)


def set_maximized(x11, window, maximized):
    action = "add" if maximized else "remove"
    x_tool(x11, "wmctrl", "-ir", hex(window), "-b", f"{action},maximized_vert,maximized_horz")
    wait_for(lambda: is_maximized(x11, window) == maximized, f"maximized={maximized}")


def move_frame(x11, window, x, y):
    left, _, top, _ = frame_extents(x11, window)
    x_tool(x11, "xdotool", "windowmove", "--sync", str(window), str(x + left), str(y + top))


def wait_placed(x11, window, expected):
    """Waits until the frame corner and inner size are `expected` (x, y, width, height)."""
    return wait_for(lambda: outer(x11, window) == expected,
                    lambda: f"placement {expected}, have {outer(x11, window)}")


def start(ostrelka, panel, x11, windows=1):
    since = panel.last_seq()
    program = ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"), seq=lambda seq: seq > since)
    found = program.wait_windows(x11, windows)
    # The record is applied once the window is on screen; a bridge round trip lets it settle.
    assert panel.invoke(page, "surum")["ok"]
    if "height" not in menu_bar:
        content_height = panel.run(page, "return innerHeight;")["value"]
        menu_bar["height"] = x11.geometry(found[0]).height - content_height
    return program, page, found


def factory_corner(x11, window):
    """Where the window factory puts a window: its client area centred on the screen."""
    screen_width, screen_height = x11.screen_size()
    left, _, top, _ = frame_extents(x11, window)
    client_height = FACTORY_SIZE[1] + menu_bar["height"]
    # An odd leftover puts the extra pixel above the window.
    return (screen_width - FACTORY_SIZE[0]) // 2 - left, -((client_height - screen_height) // 2) - top


def test_without_a_file_the_placement_of_the_run_is_written_and_restored_next_time(
        ostrelka, panel, x11, home):
    program, page, [window] = start(ostrelka, panel, x11)
    corner = factory_corner(x11, window)
    assert outer(x11, window) == (*corner, *FACTORY_SIZE)

    move_frame(x11, window, 100, 80)
    resize_content(x11, window, 1200, 800)
    wait_placed(x11, window, (100, 80, 1200, 800))
    x11.close(window)
    assert program.wait_exit() == 0

    written = home.placement_file.read_text()
    assert written == pretty({"main": record(x=100, y=80, prev_x=corner[0], prev_y=corner[1])})

    program, page, [window] = start(ostrelka, panel, x11)
    wait_placed(x11, window, (100, 80, 1200, 800))
    assert not is_maximized(x11, window)


@pytest.mark.parametrize("state", ["normal", "maximized", "fullscreen"])
def test_a_record_off_every_monitor_keeps_the_factory_position_but_not_the_rest(
        ostrelka, panel, x11, home, state):
    write_file(home, pretty({"main": record(width=1100, height=700, x=5000, y=300,
                                            maximized=state == "maximized",
                                            fullscreen=state == "fullscreen")}))
    program, page, [window] = start(ostrelka, panel, x11)

    if state == "normal":
        wait_placed(x11, window, (*factory_corner(x11, window), 1100, 700))
    elif state == "maximized":
        wait_for(lambda: is_maximized(x11, window), "the maximized window")
    else:
        wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in wm_states(x11, window), "full screen")


def test_a_maximized_record_opens_maximized_over_its_normal_size_and_place(
        ostrelka, panel, x11, home):
    write_file(home, pretty({"main": record(width=1100, height=700, x=0, y=0, prev_x=200,
                                            prev_y=150, maximized=True)}))
    program, page, [window] = start(ostrelka, panel, x11)
    wait_for(lambda: is_maximized(x11, window), "the maximized window")

    set_maximized(x11, window, False)
    wait_placed(x11, window, (200, 150, 1100, 700))


def test_maximizing_keeps_the_normal_size_and_place_for_the_next_run(ostrelka, panel, x11, home):
    write_file(home, pretty({"main": record()}))
    program, page, [window] = start(ostrelka, panel, x11)
    wait_placed(x11, window, (100, 80, 1200, 800))
    set_maximized(x11, window, True)
    x11.close(window)
    assert program.wait_exit() == 0

    saved = json.loads(home.placement_file.read_text())["main"]
    assert saved["maximized"] is True
    assert (saved["width"], saved["height"], saved["prev_x"], saved["prev_y"]) == (1200, 800, 100, 80)

    program, page, [window] = start(ostrelka, panel, x11)
    wait_for(lambda: is_maximized(x11, window), "the maximized window")
    set_maximized(x11, window, False)
    wait_placed(x11, window, (100, 80, 1200, 800))


def test_an_invisible_record_is_placed_but_not_shown_by_placement(ostrelka, panel, x11, home):
    write_file(home, pretty({"main": record(visible=False)}))
    program, page, [window] = start(ostrelka, panel, x11)

    # The window factory shows every window it makes; the record only keeps placement from
    # showing it a second time, and its placement still applies.
    wait_placed(x11, window, (100, 80, 1200, 800))
    x11.close(window)
    assert program.wait_exit() == 0
    assert json.loads(home.placement_file.read_text())["main"]["visible"] is True


def test_records_of_windows_this_run_did_not_open_are_kept(ostrelka, panel, x11, home):
    earlier = {"main": record(),
               "p-3": record(width=1000, height=700, x=40, y=30),
               "p-4": record(width=990, height=650, x=60, y=50, maximized=True)}
    write_file(home, pretty(earlier))
    program, page, [main] = start(ostrelka, panel, x11)
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    panel.wait_load(url=panel.panel_url("/takvim"))
    program.wait_windows(x11, 2)

    assert program.close_all_windows(x11) == 0
    saved = json.loads(home.placement_file.read_text())
    assert sorted(saved) == ["main", "p-1", "p-3", "p-4"]
    assert saved["p-3"] == earlier["p-3"] and saved["p-4"] == earlier["p-4"]
    assert (saved["p-1"]["width"], saved["p-1"]["height"]) == FACTORY_SIZE


def test_a_killed_run_leaves_the_file_as_it_was(ostrelka, panel, x11, home):
    before = pretty({"main": record()}) + "\n"  # not our own form: a rewrite would show
    write_file(home, before)
    program, page, [window] = start(ostrelka, panel, x11)
    wait_placed(x11, window, (100, 80, 1200, 800))
    move_frame(x11, window, 300, 200)
    wait_placed(x11, window, (300, 200, 1200, 800))

    program.kill()
    assert home.placement_file.read_text() == before


HOSTILE = {
    "byte-order mark": "\ufeff" + pretty({"main": record()}),
    "duplicate key": pretty({"main": record()}).replace('"x": 100,', '"x": 100,\n    "x": 100,'),
    "missing fullscreen": pretty({"main": record()}).replace(',\n    "fullscreen": false', ""),
    "width -1": pretty({"main": record(width=-1)}),
    "width 4294967296": pretty({"main": record(width=4294967296)}),
    "x as a string": pretty({"main": record(x="100")}),
    "trailing garbage": pretty({"main": record()}) + "\n}",
    "100 MB of nesting": '{"main": {"deep": ' + "[" * (100 << 20),
    "a folder in its place": None,
}


@pytest.mark.parametrize("name", list(HOSTILE))
def test_an_unreadable_file_is_ignored_and_replaced_by_the_records_of_the_run(
        ostrelka, panel, x11, home, name):
    if HOSTILE[name] is None:
        home.placement_file.mkdir(parents=True)
    else:
        write_file(home, HOSTILE[name])
    program, page, [window] = start(ostrelka, panel, x11)
    assert outer(x11, window) == (*factory_corner(x11, window), *FACTORY_SIZE)

    x11.close(window)
    assert program.wait_exit() == 0
    written = home.placement_file.read_text()
    saved = json.loads(written)
    assert written == pretty(saved)
    assert list(saved) == ["main"]
    assert (saved["main"]["width"], saved["main"]["height"]) == FACTORY_SIZE
