"""The clipboard for the panel: a panel page writes a text with navigator.clipboard.writeText and
reads it back with readText, and the X clipboard (xclip) has it; a page of another host that tries
to read the clipboard gets the engine's refusal and never sees what is on it."""

from harness import wait_for
from harness.clipboard import clipboard_holding, clipboard_text

WINDOW_MANAGER = True

# Settles as "izin yok" (the refusal) or with what was read.
READ = """
    try { return await navigator.clipboard.readText(); }
    catch (error) { return "izin yok: " + error.name; }
"""


def focus_page(x11, window):
    """A click into the page, as on a copy button: the clipboard serves the focused page only."""
    x11.click(window, 300, 300)


def start(start_on_panel, x11):
    started = start_on_panel()
    focus_page(x11, started.window)
    return started


def test_a_panel_page_writes_and_reads_the_clipboard(panel, x11, start_on_panel):
    _, page, _ = start(start_on_panel, x11)
    copied = "Görev #42 — bağlantı kopyalandı"
    written = panel.run(page, f"await navigator.clipboard.writeText({copied!r}); return 1;")
    assert written["ok"], written
    wait_for(lambda: clipboard_text(x11) == copied,
             lambda: f"{copied!r} on the X clipboard: {clipboard_text(x11)!r}")
    assert panel.run(page, READ)["value"] == copied

    # A text another program put there reaches the panel's paste button as well.
    with clipboard_holding(x11, "başka programdan"):
        assert panel.run(page, READ)["value"] == "başka programdan"


def test_a_page_of_another_host_cannot_read_the_clipboard(panel, x11, start_on_panel):
    _, page, window = start(start_on_panel, x11)
    foreign = panel.url("website", "/panel")
    assert panel.run(page, f"location.href = {foreign!r}; return 1;")["ok"]
    page = panel.wait_load(url=foreign)
    focus_page(x11, window)
    with clipboard_holding(x11, "gizli metin"):
        answer = panel.run(page, READ)["value"]
    assert answer.startswith("izin yok: "), answer
    # Back on the panel, reading works again: the admission follows the page's address.
    assert panel.run(page, f"location.href = {panel.panel_url('/gorevler')!r}; return 1;")["ok"]
    page = panel.wait_load(url=panel.panel_url("/gorevler"))
    focus_page(x11, window)
    with clipboard_holding(x11, "panel için"):
        assert panel.run(page, READ)["value"] == "panel için"
