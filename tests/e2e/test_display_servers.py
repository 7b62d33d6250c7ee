"""Which display server the program runs on, and the program natively on Wayland under the real
compositors started here: weston with its headless backend, KDE's KWin and GNOME's mutter."""

import json
import subprocess

import pytest

from harness import program_version, wait_for

# A colour nothing else on the output has: the page paints it over its whole viewport.
MARK = (18, 52, 86)
PAINT_MARK = ("const cover = document.createElement('div');"
              "cover.style.cssText = 'position:fixed;inset:0;z-index:2147483647;"
              f"background:rgb{MARK}';"
              "document.body.appendChild(cover); return null;")


def pixels_of(png, colour):
    """How many pixels of the image have exactly this colour."""
    raw = subprocess.run(["convert", str(png), "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    wanted = bytes(colour)
    return sum(1 for at in range(0, len(raw), 3) if raw[at:at + 3] == wanted)


def write_placement(home, width, height):
    home.placement_file.parent.mkdir(parents=True, exist_ok=True)
    home.placement_file.write_text(json.dumps({"main": {
        "width": width, "height": height, "x": 200, "y": 150, "prev_x": 200, "prev_y": 150,
        "maximized": False, "visible": True, "decorated": True, "fullscreen": False}}, indent=2))


@pytest.mark.parametrize("wayland_compositor", ["weston", "kwin", "mutter"], indirect=True)
def test_where_only_wayland_exists_the_program_runs_natively_on_it(
        ostrelka, panel, home, wayland_compositor, tmp_path):
    write_placement(home, 1000, 700)
    ostrelka(environment={"DISPLAY": None, "QT_QPA_PLATFORM": None,
                          "WAYLAND_DISPLAY": wayland_compositor.display})

    page = panel.wait_load(url=panel.panel_url("/panel"))
    assert panel.invoke(page, "surum") == {"ok": True, "value": program_version()}
    # The record gives the web content its size; a Wayland client cannot place itself.
    assert panel.run(page, "return [innerWidth, innerHeight];")["value"] == [1000, 700]

    # What the web engine draws reaches the compositor's output, where a test can read it.
    if hasattr(wayland_compositor, "screenshot"):
        panel.run(page, PAINT_MARK)
        wait_for(lambda: pixels_of(wayland_compositor.screenshot(tmp_path / "output.png"),
                                   MARK) == 1000 * 700,
                 "the whole page in its colour on the compositor's output")


@pytest.mark.parametrize("wayland_compositor", ["weston"], indirect=True)
@pytest.mark.parametrize("platform, on_x11", [
    (None, True),        # both answer: X11, where windows can be put back where they were
    ("wayland", False),  # the user's choice wins
], ids=["chosen", "the user's"])
def test_where_both_exist_the_program_runs_on_x11_unless_the_user_says_otherwise(
        ostrelka, panel, x11, wayland_compositor, platform, on_x11):
    program = ostrelka(environment={"QT_QPA_PLATFORM": platform,
                                    "WAYLAND_DISPLAY": wayland_compositor.display})

    page = panel.wait_load(url=panel.panel_url("/panel"))
    assert panel.invoke(page, "surum") == {"ok": True, "value": program_version()}
    if on_x11:
        program.wait_windows(x11, 1)
    else:
        assert program.windows(x11) == []
