"""Shortcut letters follow the active keyboard layout, inside a real GNOME compositor (mutter,
headless, the program on its Xwayland, where `setxkbmap` really changes the server's keymap; Xvfb
keeps its US map). Keys are pressed by keycode through XTEST, as a keyboard sends them: a tool that
types by keysym could pick a key of another layout and prove nothing."""

import os
import subprocess

import pytest
from Xlib import X, XK
from Xlib import display as xdisplay
from Xlib.ext import xtest

from harness import wait_for
from harness.page_input import click_element

XK.load_keysym_group("cyrillic")
CONTROL, SHIFT = 37, 50
DIGIT_2, DIGIT_3 = 11, 12
# Where each layout puts the keys printed Z, Y and N (X keycodes). A Russian keyboard prints the
# Latin letters beside the Cyrillic ones at their US places; its layout writes only Cyrillic there.
LAYOUTS = {
    ("us", ""): {"z": 52, "y": 29, "n": 57},
    ("de", ""): {"z": 29, "y": 52, "n": 57},
    ("fr", ""): {"z": 25, "y": 29, "n": 57},
    ("tr", "f"): {"z": 57, "y": 47, "n": 31},
    ("ru", ""): {"z": 52, "y": 29, "n": 57},
}
# What a key writes under the Russian layout, to see that it took.
RUSSIAN = {52: "Cyrillic_ya", 29: "Cyrillic_en", 57: "Cyrillic_te"}
FIELD = "document.getElementById('alan')"


class Keyboard:
    """The compositor's X server, for its keymap and for key presses by keycode. One connection
    serves the module: python-xlib cannot open a second one in the same process."""

    def __init__(self, gnome):
        self.environment = dict(os.environ, **gnome.environment())
        self.connection = xdisplay.Display(gnome.display)

    def set_layout(self, layout, variant):
        subprocess.run(["setxkbmap", "-layout", layout, "-variant", variant],
                       env=self.environment, check=True)

    def keysyms(self, keycodes):
        """What each key writes now, unshifted, asked of the server (no cached mapping)."""
        return {code: self.connection.get_keyboard_mapping(code, 1)[0][0] for code in keycodes}

    def press(self, *keycodes):
        """Holds the keys down in order and lets them go in reverse, as fingers do."""
        for code in keycodes:
            xtest.fake_input(self.connection, X.KeyPress, code)
            self.connection.sync()
        for code in reversed(keycodes):
            xtest.fake_input(self.connection, X.KeyRelease, code)
            self.connection.sync()

    def close(self):
        self.set_layout("us", "")
        self.connection.close()


@pytest.fixture(scope="module")
def keyboard(gnome):
    previous = os.environ.get("XAUTHORITY")
    os.environ["XAUTHORITY"] = str(gnome.xauthority)
    try:
        keys = Keyboard(gnome)
    finally:
        if previous is None:
            del os.environ["XAUTHORITY"]
        else:
            os.environ["XAUTHORITY"] = previous
    yield keys
    keys.close()


def field_value(panel, page):
    result = panel.run(page, f"return {FIELD} ? {FIELD}.value : null;")
    assert result["ok"], result
    return result["value"]


def fresh_field(panel, x11, window, page):
    """An empty text field on the page's top, clicked into."""
    result = panel.run(page, f"""
        {FIELD}?.remove();
        const field = document.createElement('input');
        field.id = 'alan';
        document.body.prepend(field);
        return true;""")
    assert result["ok"], result
    click_element(panel, x11, window, page, "#alan")


@pytest.mark.parametrize("layout", LAYOUTS, ids=lambda layout: "-".join(filter(None, layout)))
def test_letters_follow_the_layout_and_digits_their_position(gnome, keyboard, ostrelka, panel,
                                                             layout):
    x11 = gnome.x11()
    program = ostrelka(environment=gnome.environment())
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)

    # Switched while the program runs, as a user does from the desktop's layout menu.
    keyboard.set_layout(*layout)
    printed = LAYOUTS[layout]
    written = RUSSIAN if layout[0] == "ru" else {code: letter for letter, code in printed.items()}
    expected = {code: XK.string_to_keysym(name) for code, name in written.items()}
    wait_for(lambda: keyboard.keysyms(expected) == expected,
             lambda: f"the {layout} keymap: {keyboard.keysyms(expected)}, not {expected}")

    fresh_field(panel, x11, window, page)
    keyboard.press(38)
    keyboard.press(39)
    typed = wait_for(lambda: len(field_value(panel, page) or "") == 2 and field_value(panel, page),
                     "two typed characters")

    keyboard.press(CONTROL, printed["z"])
    wait_for(lambda: field_value(panel, page) == "", lambda: f"undone: {field_value(panel, page)!r}")
    keyboard.press(CONTROL, printed["y"])
    wait_for(lambda: field_value(panel, page) == typed,
             lambda: f"redone: {field_value(panel, page)!r}")

    since = panel.last_seq()
    keyboard.press(CONTROL, printed["n"])
    [new_window] = [w for w in program.wait_windows(x11, 2) if w != window]
    panel.wait_load(since=since, url=panel.panel_url("/panel"))
    x11.close(new_window)
    program.wait_windows(x11, 1)

    x11.focus(window)
    since = panel.last_seq()
    keyboard.press(CONTROL, DIGIT_2)
    page = panel.wait_load(since=since, url=panel.panel_url("/gorevler"))
    since = panel.last_seq()
    keyboard.press(CONTROL, SHIFT, DIGIT_3)
    panel.wait_load(since=since, url=panel.panel_url("/gorev-takvimi"))
