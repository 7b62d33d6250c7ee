"""Find in page: Ctrl+F opens the window's find bar, typing searches as it goes with the count of
matches, Enter, Shift+Enter, F3 and Shift+F3 step through them, Escape closes the bar and takes the
highlights away. Keys are pressed on the X server; the match the engine shows is read back from the
page (the one scrolled into view) and its highlight from a screenshot."""

import re
import subprocess

from harness import wait_for

TRACE = {"OSTRELKA_TRACE": "1"}
WORD = "kavun"
# Five matches so far apart that only the active one is in view, each in an element of its own.
PAGE = "".join(f'<p id="k{n}" style="margin-bottom:3000px; font-size:40px">dilim {WORD} {n}</p>'
               for n in range(1, 6))
ACTIVE_MATCH = (255, 150, 50)  # the engine's orange behind the active match


def last_count(program, label="main"):
    found = re.findall(rf"ostrelka-trace \S+ find {label} (\d+/\d+)", program.stderr())
    return found[-1] if found else None


def wait_count(program, expected):
    wait_for(lambda: last_count(program) == expected,
             lambda: f"the count {expected}; last shown: {last_count(program)}")


def in_view(panel, page):
    """The ids of the matches' elements inside the page's view."""
    result = panel.run(page, """
        return [...document.querySelectorAll("p")].filter((p) => {
            const box = p.getBoundingClientRect();
            return box.bottom > 0 && box.top < innerHeight;
        }).map((p) => p.id);""")
    assert result["ok"], result
    return result["value"]


def wait_shown(panel, page, match_id):
    wait_for(lambda: in_view(panel, page) == [match_id],
             lambda: f"{match_id} in view; the page shows {in_view(panel, page)}")


def highlighted_pixels(x11, window, path):
    x11.screenshot(path, window)
    image = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], check=True,
                           capture_output=True).stdout
    target = bytes(ACTIVE_MATCH)
    return sum(1 for offset in range(0, len(image), 3) if image[offset:offset + 3] == target)


def test_find_counts_steps_and_clears(ostrelka, panel, x11, tmp_path):
    program = ostrelka(environment=TRACE)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    assert panel.run(page, f"document.body.innerHTML = {PAGE!r}; return 1;")["ok"]

    x11.press(window, "ctrl+f")
    x11.type_text(window, WORD)
    wait_count(program, "1/5")
    wait_shown(panel, page, "k1")

    x11.press(window, "Return")
    wait_count(program, "2/5")
    wait_shown(panel, page, "k2")
    x11.press(window, "F3")
    wait_count(program, "3/5")
    wait_shown(panel, page, "k3")
    x11.press(window, "shift+Return")
    wait_count(program, "2/5")
    wait_shown(panel, page, "k2")
    x11.press(window, "shift+F3", "shift+F3")
    wait_count(program, "5/5")  # from the first match back round to the last
    wait_shown(panel, page, "k5")
    wait_for(lambda: highlighted_pixels(x11, window, tmp_path / "found.png"), "the highlight")

    x11.press(window, "Escape")
    wait_for(lambda: highlighted_pixels(x11, window, tmp_path / "closed.png") == 0,
             "the highlight gone")
