"""Starting without a network: the start page waits in its offline view and moves on to the panel
by itself when the connection comes. Runs in a network namespace with only loopback, where the web
engine reports itself offline."""

import subprocess

from harness import wait_for

OFFLINE = True
RETRY_BUTTON = (0x6A, 0x52, 0xE3)  # only the offline view draws this colour


def pixels_of_colour(png, colour):
    """The (x, y) positions of the screenshot's pixels of exactly that colour."""
    width = int(subprocess.run(["identify", "-format", "%w", str(png)], check=True,
                               capture_output=True, text=True).stdout)
    image = subprocess.run(["convert", str(png), "-depth", "8", "rgb:-"], check=True,
                           capture_output=True).stdout
    target = bytes(colour)
    return [((offset // 3) % width, (offset // 3) // width)
            for offset in range(0, len(image), 3) if image[offset:offset + 3] == target]


def test_offline_view_waits_for_the_network_then_the_panel_opens(
        ostrelka, panel, network, x11, tmp_path):
    program = ostrelka()
    [window] = program.wait_windows(x11, 1)

    shot = tmp_path / "offline.png"

    def retry_button():
        found = pixels_of_colour(x11.screenshot(shot, window), RETRY_BUTTON)
        return found if len(found) > 1000 else None

    button = wait_for(retry_button, f"the offline view with its retry button (see {shot})")
    x11.click(window, sum(x for x, _ in button) // len(button), sum(y for _, y in button) // len(button))
    assert not panel.events(tur="yuklendi"), "offline, the retry button stays on the start page"

    network.connect()

    page = panel.wait_load(url=panel.panel_url("/panel"), timeout=60)
    assert page["gecmis"] == 1
    assert program.windows(x11) == [window]
