"""What a screen reader gets from the program, read through the desktop's AT-SPI bus (at-spi2-core)
with pyatspi as Orca reads it, never through Qt's own objects: the menu entries with their names
and shortcuts, the panel page's own content, the find bar's named field and buttons and its count
as it changes, each dialog with its name, text and named buttons, and the program's own views with
a heading and a named button. Every dialog and view is answered with the keyboard alone."""

import os
import re
import signal
import subprocess

import pytest

from harness import wait_for
from harness.page_input import click_element
from harness.peers import start_or_skip
from harness.screen_reader import ScreenReader, find, walk

TRACE = {"OSTRELKA_TRACE": "1"}
NO_PRINTERS = {"CUPS_SERVER": "/nonexistent/cups.sock"}
DIALOG_ROLES = ("dialog", "alert", "file chooser")


@pytest.fixture(scope="module")
def screen_reader(desktop, tmp_path_factory):
    reader = start_or_skip("the AT-SPI bus and pyatspi", lambda: ScreenReader(
        desktop, tmp_path_factory.mktemp("screen-reader")))
    yield reader
    reader.stop()


def application(reader, program):
    return wait_for(lambda: reader.tree(program.pid), "the program on the AT-SPI bus")


def seen(reader, program, description, **criteria):
    """Waits until the program's tree holds a node matching `criteria`; answers it and its path."""
    def found():
        matches = find(reader.tree(program.pid), **criteria)
        return matches[0] if matches else None
    return wait_for(found, description)


def dialog(reader, program, name, timeout=30):
    """A dialog of the program as a screen reader meets it: its role, name, text and buttons."""
    def shown():
        for window in (reader.tree(program.pid) or {"children": []})["children"]:
            if window["role"] in DIALOG_ROLES and window["name"] == name and \
                    "showing" in window["states"]:
                return window
        return None
    window = wait_for(shown, f"the dialog {name!r}", timeout=timeout)
    texts = [node["name"] or node["text"] for node, _ in walk(window) if node["role"] == "label"]
    buttons = [node["name"] for node, _ in walk(window) if node["role"] == "push button"
               and "showing" in node["states"]]
    return texts, buttons


def focused(reader, program):
    """The names and roles of the objects that have the keyboard focus."""
    return [(node["role"], node["name"]) for node, _ in walk(reader.tree(program.pid))
            if "focused" in node["states"]]


def wait_focused(reader, program, role, name):
    wait_for(lambda: (role, name) in focused(reader, program),
             lambda: f"the focus on {role} {name!r}; it is on {focused(reader, program)}")


def reader_windows(reader, program):
    return [w for w in reader.tree(program.pid)["children"] if "showing" in w["states"]]


def gone(reader, program, name):
    wait_for(lambda: not [w for w in reader_windows(reader, program)
                          if w["role"] in DIALOG_ROLES and w["name"] == name],
             f"the dialog {name!r} to close")


def test_the_window_its_page_find_bar_and_dialogs_are_read_and_answered_by_keyboard(
        ostrelka, panel, x11, home, screen_reader):
    program = ostrelka(environment=NO_PRINTERS)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    tree = application(screen_reader, program)

    # The menu bar: each entry by its name, its shortcut given as its key.
    entries = {node["name"]: node["keys"] for node, _ in walk(tree) if node["role"] == "menu item"}
    assert {name: entries.get(name) for name in ("Dosya", "Yeni Pencere", "Tarayıcıda Aç", "Cut",
                                                 "Görev Takvimi", "Yakınlaştır")} == {
        "Dosya": "", "Yeni Pencere": "Ctrl+N", "Tarayıcıda Aç": "Ctrl+Shift+O", "Cut": "Ctrl+X",
        "Görev Takvimi": "Ctrl+Shift+3", "Yakınlaştır": "Ctrl+="}
    assert not [name for name in entries if "\t" in name]

    # The panel page's own content, inside the window.
    document, _ = seen(screen_reader, program, "the page's document with its heading",
                          role="document web", name=page["baslik"])
    assert find(document, role="heading", name="Köprü")
    assert find(document, role="push button", name="surum")

    # The find bar: a named field whose description says the count as it changes.
    x11.press(window, "ctrl+f")
    wait_focused(screen_reader, program, "text", "Sayfada bul")
    bar = seen(screen_reader, program, "the find bar's buttons", role="push button",
               name="Önceki")
    assert bar
    names = {node["name"] for node, _ in walk(application(screen_reader, program))
             if node["role"] == "push button"}
    assert {"Önceki", "Sonraki", "Kapat", "Temizle"} <= names
    assert not names & {"▲", "▼", "✕"}
    x11.type_text(window, "rozet")
    x11.press(window, "Return")

    def counts():
        return [event["description"] for event in screen_reader.events()
                if event["type"].endswith("accessible-description") and event["name"] == "Sayfada bul"]
    wait_for(lambda: {"2 eşleşmeden 1.", "2 eşleşmeden 2."} <= set(counts()),
             lambda: f"the counts said; said: {counts()}")
    x11.press(window, "Escape")

    # A print that fails: its message names the failure, Return closes it. The file the print
    # dialog offers exists and takes only appends: the dialog's check passes, the engine's write
    # (which truncates) fails.
    assert panel.run(page, "document.title = 'Rapor'; return 1;")["ok"]
    target = home.root / "Rapor.pdf"
    target.touch()
    subprocess.run(["chattr", "+a", str(target)], check=True)
    try:
        x11.press(window, "ctrl+p")
        dialog(screen_reader, program, "Yazdır")
        x11.press(x11.focused_window(), "Return")
        wait_for(lambda: [w for w in reader_windows(screen_reader, program) if w["role"] == "alert"],
                 "the question whether to overwrite the file")
        x11.press(x11.focused_window(), "alt+y")
        texts, buttons = dialog(screen_reader, program, "Yazdırılamadı")
    finally:
        subprocess.run(["chattr", "-a", str(target)], check=True)
    assert "Sayfa yazdırılamadı (Rapor.pdf)." in texts
    assert buttons == ["OK"]
    x11.press(x11.focused_window(), "Return")
    gone(screen_reader, program, "Yazdırılamadı")

    # Sign-in: the question, the labelled fields and both buttons; Escape cancels.
    since = panel.events()[-1]["seq"]
    panel.run(page, "setTimeout(() => location.assign('/korumali'), 0);")
    texts, buttons = dialog(screen_reader, program, "Giriş: panel.localhost")
    assert "panel.localhost giriş yapmanızı istiyor." in texts
    assert sorted(buttons) == ["Giriş", "Vazgeç"]
    wait_focused(screen_reader, program, "text", "Kullanıcı adı")
    x11.press(x11.focused_window(), "Tab")
    wait_focused(screen_reader, program, "password text", "Parola")
    x11.press(x11.focused_window(), "Escape")
    page = panel.wait_load(since=since, path="/korumali")
    since = panel.events()[-1]["seq"]
    panel.navigate(page, panel.panel_url("/panel"))
    page = panel.wait_load(since=since, url=panel.panel_url("/panel"))

    # A page that stops answering: the offer to reload, taken with Return.
    since = panel.events()[-1]["seq"]
    panel.run(page, "setTimeout(() => { while (true) {} }, 0); return null;")
    texts, buttons = dialog(screen_reader, program, "Ostrelka", timeout=60)
    assert "Sayfa yanıt vermiyor" in texts
    assert sorted(buttons) == ["Bekle", "Yeniden yükle"]
    x11.press(x11.focused_window(), "Return")
    page = panel.wait_load(since=since, url=panel.panel_url("/panel"))

    # Leaving unsaved work: Escape stays, Tab then Return leaves.
    assert panel.run(page, "document.body.prepend(Object.assign(document.createElement('input'),"
                           " {id: 'alan'})); addEventListener('beforeunload', e => {"
                           " e.preventDefault(); e.returnValue = 'taslak'; }); return 1;")["ok"]
    click_element(panel, x11, window, page, "#alan")
    x11.type_text(window, "taslak")
    x11.close(window)
    texts, buttons = dialog(screen_reader, program, "Ostrelka")
    assert "Bu sayfadan ayrılmak istiyor musunuz?" in texts
    assert sorted(buttons) == ["Ayrıl", "Kal"]
    wait_focused(screen_reader, program, "push button", "Kal")
    x11.press(x11.focused_window(), "Escape")
    gone(screen_reader, program, "Ostrelka")
    assert program.wait_windows(x11, 1) == [window]
    x11.close(window)
    dialog(screen_reader, program, "Ostrelka")
    x11.press(x11.focused_window(), "Tab")
    wait_focused(screen_reader, program, "push button", "Ayrıl")
    x11.press(x11.focused_window(), "Return")
    assert program.wait_exit() == 0


def renderer_of_main(program, other_than):
    def newest():
        pids = [int(pid) for pid in re.findall(r"ostrelka-trace \S+ renderer main (\d+)",
                                               program.stderr()) if int(pid) not in other_than]
        return pids[-1] if pids else None
    return wait_for(newest, "the main window's renderer")


def test_the_programs_own_views_have_a_heading_and_a_button_reached_with_tab(
        ostrelka, panel, x11, screen_reader):
    panel.refuse_connections(True)
    try:
        program = ostrelka(environment=TRACE)
        [window] = program.wait_windows(x11, 1)
        seen(screen_reader, program, "the unreachable view's heading", role="heading",
             name="Panele bağlanılamadı")
        # It tries again by itself every few seconds, each time anew: the keyboard is tried on
        # the crashed-page view below, a page of the same kind that stays.
        seen(screen_reader, program, "its button", role="push button", name="Tekrar dene")
    finally:
        panel.refuse_connections(False)
    panel.wait_load(url=panel.panel_url("/panel"))

    # A page whose renderer ends again and again ends on the crashed-page view.
    ended = set()
    while not find(application(screen_reader, program), role="heading",
                   name="Sayfa beklenmedik biçimde durdu"):
        if "sorun=cokme" in program.stderr():
            continue
        pid = renderer_of_main(program, ended)
        ended.add(pid)
        os.kill(pid, signal.SIGKILL)
        wait_for(lambda: renderer_of_main(program, ended) or "sorun=cokme" in program.stderr(),
                 "the window's next renderer")
    seen(screen_reader, program, "the crashed view's button", role="push button",
         name="Yeniden yükle")
    since = panel.events()[-1]["seq"] if panel.events() else 0
    x11.press(window, "Tab")
    wait_for(lambda: [e for e in screen_reader.events() if e["type"] == "object:state-changed:focused"
                      and e["detail1"] == 1 and e["name"] == "Yeniden yükle"],
             lambda: f"the button's focus said; said: {screen_reader.events()[-5:]}")
    x11.press(window, "Return")
    panel.wait_load(since=since, url=panel.panel_url("/panel"))
