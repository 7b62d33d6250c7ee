"""Choosing entries of the program's menu bar as a user does: a click on the bar, then the arrow
keys and Return."""

import os
import subprocess

from .waiting import wait_for

DOSYA, DUZEN, GORUNUM, GIT, PENCERE, YARDIM = range(6)
MENU_BAR_TITLE_DOSYA = (20, 10)  # inside the window, on the first title of the menu bar


def type_keys(x11, *keys):
    """Keys to whatever has the keyboard, without focusing a window first: that would close an open
    menu."""
    subprocess.run(["xdotool", "key", *keys], env=dict(os.environ, DISPLAY=x11.display), check=True)


def mapped_windows_of_owner(x11, window):
    """Every mapped window of the process that owns `window`, menus included (they have no name)."""
    environment = dict(os.environ, DISPLAY=x11.display)
    pid = subprocess.run(["xdotool", "getwindowpid", str(window)], env=environment, check=True,
                         capture_output=True, text=True).stdout.strip()
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", pid, "--name", ""],
                           env=environment, capture_output=True, text=True).stdout
    return set(found.split())


def choose_from_menu(x11, window, submenu, entry):
    """Chooses the `entry`-th selectable entry (from 0; separators do not count) of a submenu of the
    window's menu bar, as a user would: click on the bar, then arrow keys and Return."""
    before = mapped_windows_of_owner(x11, window)
    x11.click(window, *MENU_BAR_TITLE_DOSYA)
    # Keys typed before the menu is on screen would go to the page instead.
    wait_for(lambda: mapped_windows_of_owner(x11, window) - before, "the opened menu")
    # A click opens "Dosya" with nothing highlighted; moving to a submenu with the arrow keys
    # highlights its first entry, so going over and back makes "Dosya" behave like the others.
    walk = ["Right"] * submenu if submenu else ["Right", "Left"]
    type_keys(x11, *walk, *["Down"] * entry, "Return")
