"""Full screen that a page asks for, under a real window manager: a panel page's request (after a
real click, as a video's full-screen button) fills the screen with the page, Escape or the page's own
exit gives the window back as it was, and the placement file keeps the window as the user left it.
A page of another host is refused."""

import json

from harness import wait_for
from harness.page_input import click_element

WINDOW_MANAGER = True
# The user's own placement of the window, given by the placement file.
PLACED = {"width": 1100, "height": 700, "x": 100, "y": 80, "prev_x": 100, "prev_y": 80,
          "maximized": False, "visible": True, "decorated": True, "fullscreen": False}

# A button that asks for full screen and keeps how the page's request ended.
BUTTON = """
    const button = document.createElement("button");
    button.id = "tam-ekran";
    button.textContent = "Tam ekran";
    button.style = "position:fixed; left:40px; top:40px; width:200px; height:60px";
    button.onclick = () => document.documentElement.requestFullscreen().then(
        () => { window.tamEkran = "verildi"; }, (error) => { window.tamEkran = error.name + ": " + error.message; });
    document.body.append(button);
    return 1;
"""


def start(start_on_panel, x11, home):
    home.placement_file.parent.mkdir(parents=True, exist_ok=True)
    home.placement_file.write_text(json.dumps({"main": PLACED}, indent=2))
    started = start_on_panel()
    wait_for(lambda: x11.geometry(started.window).width == PLACED["width"], "the placed window")
    return started


def page_value(panel, page, expression):
    result = panel.run(page, f"return {expression};")
    assert result["ok"], result
    return result["value"]


def ask_for_full_screen(panel, x11, window, page):
    assert panel.run(page, BUTTON)["ok"]
    click_element(panel, x11, window, page, "#tam-ekran")
    wait_for(lambda: page_value(panel, page, "window.tamEkran || ''") != "",
             "the page's request to end")
    return page_value(panel, page, "window.tamEkran")


def fills_screen(x11, window):
    geometry = x11.geometry(window)
    return (geometry.x, geometry.y, geometry.width, geometry.height) == (0, 0, *x11.screen_size())


def saved_record(program, x11, window, home):
    x11.close(window)
    assert program.wait_exit() == 0
    return json.loads(home.placement_file.read_text())["main"]


def test_a_panel_page_fills_the_screen_until_escape(panel, x11, home, start_on_panel):
    program, page, window = start(start_on_panel, x11, home)
    before = x11.geometry(window)

    assert ask_for_full_screen(panel, x11, window, page) == "verildi"
    wait_for(lambda: fills_screen(x11, window), "the window filling the screen")
    assert page_value(panel, page, "document.fullscreenElement === document.documentElement")
    # Only the page: no menu bar above it.
    assert page_value(panel, page, "innerHeight") == x11.screen_size()[1]

    x11.press(window, "Escape")
    wait_for(lambda: x11.geometry(window) == before,
             lambda: f"the window back at {before}, now {x11.geometry(window)}")
    assert page_value(panel, page, "document.fullscreenElement") is None
    assert saved_record(program, x11, window, home) == PLACED


def test_the_pages_own_exit_and_a_close_in_full_screen_keep_the_users_placement(
        panel, x11, home, start_on_panel):
    program, page, window = start(start_on_panel, x11, home)
    before = x11.geometry(window)
    assert ask_for_full_screen(panel, x11, window, page) == "verildi"
    wait_for(lambda: fills_screen(x11, window), "the window filling the screen")
    assert panel.run(page, "await document.exitFullscreen(); return 1;")["ok"]
    wait_for(lambda: x11.geometry(window) == before, "the window back where it was")

    assert panel.run(page, "window.tamEkran = ''; return 1;")["ok"]
    click_element(panel, x11, window, page, "#tam-ekran")
    wait_for(lambda: fills_screen(x11, window), "the window filling the screen again")
    # Closed while the page holds the screen: the record is the window before it.
    assert saved_record(program, x11, window, home) == PLACED


def test_a_page_of_another_host_is_refused(panel, x11, home, start_on_panel):
    program, page, window = start(start_on_panel, x11, home)
    foreign = panel.url("website", "/panel")
    assert panel.run(page, f"location.href = {foreign!r}; return 1;")["ok"]
    page = panel.wait_load(url=foreign)
    before = x11.geometry(window)

    assert ask_for_full_screen(panel, x11, window, page) != "verildi"
    assert page_value(panel, page, "document.fullscreenElement") is None
    assert x11.geometry(window) == before
