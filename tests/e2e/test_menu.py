"""The application menu and its shortcuts in the real program: keys pressed on the X server, menus
opened with the mouse and walked with the keyboard, effects read back from the pages, the X
clipboard and the recording xdg-open."""

import os
import subprocess

from harness import wait_for
from harness.clipboard import clipboard_holding, clipboard_text
from harness.menus import DOSYA, DUZEN, GIT, GORUNUM, PENCERE, YARDIM, choose_from_menu
from harness.page_input import click_element


def zoom_of(panel, page):
    """The page's zoom as the page itself sees it (1.0 is 100 %)."""
    result = panel.run(page, "return window.devicePixelRatio;")
    assert result["ok"], result
    return round(result["value"], 2)


def wait_zoom(panel, page, expected):
    wait_for(lambda: zoom_of(panel, page) == expected,
             lambda: f"zoom {expected}; the page shows {zoom_of(panel, page)}")


def open_new_window(program, panel, x11, focused_window, known_windows):
    """Ctrl+N in `focused_window`; answers the new X window and the load of its page."""
    since = panel.last_seq()
    x11.press(focused_window, "ctrl+n")
    windows = program.wait_windows(x11, len(known_windows) + 1)
    [new_window] = [w for w in windows if w not in known_windows]
    page = panel.wait_event(since=since, tur="yuklendi", cerceve=False, url=panel.panel_url("/panel"))
    return new_window, page


def test_section_shortcuts_take_the_window_to_their_panel_path(panel, x11, start_on_panel):
    program, _, window = start_on_panel()
    for keys, path in [("ctrl+2", "/gorevler"), ("ctrl+5", "/musteriler"),
                       ("ctrl+shift+3", "/gorev-takvimi"), ("ctrl+3", "/takvim")]:
        since = panel.last_seq()
        x11.press(window, keys)
        panel.wait_event(since=since, tur="yuklendi", cerceve=False, url=panel.panel_url(path))

    since = panel.last_seq()
    choose_from_menu(x11, window, GIT, 6)  # "Bildirimler", below the separator
    panel.wait_event(since=since, tur="yuklendi", cerceve=False, url=panel.panel_url("/bildirimler"))
    assert program.windows(x11) == [window]


def test_zoom_keys_step_by_tenths_between_half_and_double(panel, x11, start_on_panel):
    _, page, window = start_on_panel()
    assert zoom_of(panel, page) == 1.0

    x11.press(window, *["ctrl+equal"] * 11)
    wait_zoom(panel, page, 2.0)
    # One step back from the limit, not from beyond it.
    x11.press(window, "ctrl+minus")
    wait_zoom(panel, page, 1.9)

    x11.press(window, "ctrl+0")
    wait_zoom(panel, page, 1.0)
    x11.press(window, *["ctrl+minus"] * 6)
    wait_zoom(panel, page, 0.5)
    x11.press(window, "ctrl+equal")
    wait_zoom(panel, page, 0.6)

    choose_from_menu(x11, window, GORUNUM, 5)  # "Gerçek Boyut"
    wait_zoom(panel, page, 1.0)


def test_zoom_belongs_to_the_focused_window_and_new_windows_start_unzoomed(
        panel, x11, start_on_panel):
    program, main_page, main_window = start_on_panel()
    extra_window, extra_page = open_new_window(program, panel, x11, main_window, [main_window])

    x11.press(extra_window, "ctrl+equal", "ctrl+equal")
    wait_zoom(panel, extra_page, 1.2)
    assert zoom_of(panel, main_page) == 1.0

    newest_window, newest_page = open_new_window(program, panel, x11, extra_window,
                                                 [main_window, extra_window])
    assert zoom_of(panel, newest_page) == 1.0
    x11.press(main_window, "ctrl+minus")
    wait_zoom(panel, main_page, 0.9)
    assert zoom_of(panel, extra_page) == 1.2
    assert newest_window in program.windows(x11)


def test_new_window_opens_the_panel_start_address_whatever_is_focused(panel, x11, start_on_panel):
    program, main_page, main_window = start_on_panel()
    panel.navigate(main_page, panel.panel_url("/mesajlar"))
    extra_window, _ = open_new_window(program, panel, x11, main_window, [main_window])
    # From the extra window, by the menu this time.
    since = panel.last_seq()
    choose_from_menu(x11, extra_window, DOSYA, 0)
    program.wait_windows(x11, 3)
    panel.wait_event(since=since, tur="yuklendi", cerceve=False, url=panel.panel_url("/panel"))


def test_open_in_browser_opens_the_panel_page_or_else_the_start_address(
        panel, x11, home, start_on_panel):
    _, page, window = start_on_panel()
    exact = panel.panel_url("/gorevler?hafta=3#liste")
    page = panel.navigate(page, exact)
    x11.press(window, "ctrl+shift+o")
    wait_for(lambda: home.xdg_open_calls() == [[exact]], lambda: f"{home.xdg_open_calls()}")

    foreign = panel.url("panel", "/panel", scheme="http", port_name="http")
    panel.navigate(page, foreign)
    choose_from_menu(x11, window, DOSYA, 1)  # "Tarayıcıda Aç"
    wait_for(lambda: home.xdg_open_calls() == [[exact], [panel.panel_url("/panel")]],
             lambda: f"{home.xdg_open_calls()}")


def test_help_entries_open_the_website_and_a_mail_to_support(panel, x11, home, start_on_panel):
    _, _, window = start_on_panel()
    choose_from_menu(x11, window, YARDIM, 0)  # "Ostrelka Web Sitesi"
    wait_for(lambda: len(home.xdg_open_calls()) == 1, lambda: f"{home.xdg_open_calls()}")
    choose_from_menu(x11, window, YARDIM, 1)  # "Destek: " and the support address
    wait_for(lambda: len(home.xdg_open_calls()) == 2, lambda: f"{home.xdg_open_calls()}")
    assert home.xdg_open_calls() == [[panel.url("website", "/")], ["mailto:destek@dorvane.example"]]


def test_copy_from_the_menu_puts_the_selected_text_on_the_x_clipboard(panel, x11, start_on_panel):
    _, page, window = start_on_panel()
    selected = panel.run(page, """
        const range = document.createRange();
        range.selectNodeContents(document.querySelector("h1"));
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        return getSelection().toString();""")["value"]
    assert selected

    choose_from_menu(x11, window, DUZEN, 3)  # "&Copy"

    wait_for(lambda: clipboard_text(x11) == selected,
             lambda: f"{selected!r} on the clipboard: {clipboard_text(x11)!r}")


# A text field whose page keeps the keys it saw with Ctrl held, as an
# editor with its own shortcuts would.
WATCHED_FIELD = """
    const field = document.createElement('input');
    field.id = 'alan';
    document.body.prepend(field);
    window.chords = [];
    field.addEventListener('keydown', event => {
        if (event.ctrlKey && event.key !== 'Control') chords.push(event.key);
    });
    return true;"""


def field_and_chords(panel, page):
    result = panel.run(page, "return [document.getElementById('alan').value, chords];")
    assert result["ok"], result
    return tuple(result["value"])


def test_editing_chords_reach_the_page_and_the_engine_edits_with_them(panel, x11, start_on_panel):
    _, page, window = start_on_panel()
    assert panel.run(page, WATCHED_FIELD)["value"] is True
    click_element(panel, x11, window, page, "#alan")
    x11.press(window, "a", "b", "c")
    # Each chord with the field's text after it and every chord the page has seen by then.
    steps = [("ctrl+a", "abc"), ("ctrl+c", "abc"), ("ctrl+x", ""), ("ctrl+v", "abc"),
             ("ctrl+z", ""), ("ctrl+y", "abc")]
    for number, (chord, text) in enumerate(steps, start=1):
        x11.press(window, chord)
        expected = (text, [step[0][-1] for step in steps[:number]])
        wait_for(lambda: field_and_chords(panel, page) == expected,
                 lambda: f"after {chord}: {expected}, have {field_and_chords(panel, page)}")
    assert clipboard_text(x11) == "abc"


def test_paste_from_the_menu_sends_its_chord_to_the_page(panel, x11, start_on_panel):
    _, page, window = start_on_panel()
    assert panel.run(page, WATCHED_FIELD)["value"] is True
    click_element(panel, x11, window, page, "#alan")
    pasted = "yapıştırılan metin"
    with clipboard_holding(x11, pasted):
        choose_from_menu(x11, window, DUZEN, 4)  # "&Paste"
        wait_for(lambda: field_and_chords(panel, page) == (pasted, ["v"]),
                 lambda: f"the pasted text and its chord: {field_and_chords(panel, page)}")


def test_chords_typed_into_a_page_prompt_stay_in_the_prompt(panel, x11, start_on_panel):
    program, page, window = start_on_panel()
    page = panel.navigate(page, panel.panel_url("/mesajlar"))
    pasted = "yapıştırılan metin"
    with clipboard_holding(x11, pasted):
        since = panel.last_seq()
        # A prompt holds every task of its page until it closes, so it opens only once this run's
        # own result has long gone out to the panel.
        panel.run(page, "setTimeout(() => rapor({tur: 'istem', deger: prompt('Ad?')}), 1000);")
        [prompt] = [w for w in program.wait_windows(x11, 2) if w != window]
        # Taken by the window behind, Ctrl+1 would go to /panel and Ctrl+V would paste into its page.
        x11.press(prompt, "ctrl+1", "ctrl+v", "Return")
        answer = panel.wait_event(since=since, tur="istem")
    assert answer["deger"] == pasted
    assert program.wait_windows(x11, 1) == [window]

    # The window's own chords act again, and no load of Ctrl+1 comes before the one of Ctrl+2.
    x11.press(window, "ctrl+2")
    panel.wait_load(since=since, url=panel.panel_url("/gorevler"))
    loads = panel.events(since=since, tur="yuklendi", cerceve=False)
    assert [load["url"] for load in loads] == [panel.panel_url("/gorevler")]


def test_close_from_the_window_menu_closes_only_that_window(panel, x11, start_on_panel):
    program, main_page, main_window = start_on_panel()
    extra_window, _ = open_new_window(program, panel, x11, main_window, [main_window])

    choose_from_menu(x11, extra_window, PENCERE, 2)  # "Close"
    assert program.wait_windows(x11, 1) == [main_window]
    assert program.running
    assert zoom_of(panel, main_page) == 1.0  # the main window's page still answers


def test_exit_ends_the_program_with_status_zero(panel, x11, start_on_panel):
    program, _, main_window = start_on_panel()
    open_new_window(program, panel, x11, main_window, [main_window])
    choose_from_menu(x11, main_window, DOSYA, 3)  # "&Exit"
    assert program.wait_exit() == 0


def test_shortcuts_follow_key_positions_under_a_turkish_layout(panel, x11, start_on_panel):
    _, page, window = start_on_panel()
    layout = dict(os.environ, DISPLAY=x11.display)
    subprocess.run(["setxkbmap", "tr"], env=layout, check=True)
    try:
        # Turkish Q prints "-" on the key right of "0", where a US layout has "=", and "*" on the
        # key where US has "-": by position, "-" zooms in and "*" zooms out.
        x11.press(window, "ctrl+minus")
        wait_zoom(panel, page, 1.1)
        x11.press(window, "ctrl+minus", "ctrl+minus")
        wait_zoom(panel, page, 1.3)
        x11.press(window, "ctrl+asterisk")
        wait_zoom(panel, page, 1.2)
    finally:
        subprocess.run(["setxkbmap", "us"], env=layout, check=True)
