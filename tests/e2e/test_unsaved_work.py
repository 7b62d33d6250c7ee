"""Closing a window first runs its page's beforeunload: where the page asks (only after the user
has interacted with it) the program's own Turkish dialog asks whether to leave; staying keeps the
window and its work. The keys reach the dialog as a user types them."""

from harness import wait_for
from harness.menus import DOSYA, choose_from_menu
from harness.page_input import click_element

DRAFT = "document.getElementById('taslak')"
# A form with unsaved work: the page asks before it is left once something has been typed.
GUARDED_FIELD = f"""
    const field = document.createElement('textarea');
    field.id = 'taslak';
    document.body.prepend(field);
    addEventListener('beforeunload', event => {{
        if (field.value) {{ event.preventDefault(); event.returnValue = 'taslak'; }}
    }});
    return true;"""


def start_with_draft(ostrelka, panel, x11, path="/panel"):
    """The program on a panel page whose field the user has typed "taslak" into."""
    program = ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    if path != "/panel":
        page = panel.navigate(page, panel.panel_url(path))
    [window] = program.wait_windows(x11, 1)
    assert panel.run(page, GUARDED_FIELD)["value"] is True
    click_element(panel, x11, window, page, "#taslak")
    x11.press(window, *"taslak")
    wait_for(lambda: draft(panel, page) == "taslak", lambda: f"the typed draft: {draft(panel, page)!r}")
    return program, page, window


def draft(panel, page):
    return panel.run(page, f"return {DRAFT} ? {DRAFT}.value : null;")["value"]


def dialog_of(program, x11, window):
    """The program's window besides `window`: the leave question."""
    [dialog] = [w for w in program.wait_windows(x11, 2) if w != window]
    return dialog


def test_closing_asks_staying_keeps_the_text_and_leaving_closes(ostrelka, panel, x11):
    program, page, window = start_with_draft(ostrelka, panel, x11)

    x11.close(window)  # the close button
    dialog = dialog_of(program, x11, window)
    assert x11.title(dialog) == "Ostrelka"
    assert program.running
    x11.press(dialog, "Return")  # "Kal", the default
    assert program.wait_windows(x11, 1) == [window]
    assert draft(panel, page) == "taslak"

    x11.press(window, "alt+F4")  # the close entry's shortcut
    x11.press(dialog_of(program, x11, window), "alt+a")  # "&Ayrıl"
    assert program.wait_exit() == 0


def test_a_page_without_the_handler_closes_at_once(ostrelka, panel, x11):
    program = ostrelka()
    panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    x11.press(window, *"taslak")
    assert program.close_all_windows(x11) == 0


def test_exit_asks_each_window_in_turn_and_stops_at_the_first_stay(ostrelka, panel, x11):
    program, page, window = start_with_draft(ostrelka, panel, x11)
    since = max(event["seq"] for event in panel.events())
    x11.press(window, "ctrl+n")
    [other] = [w for w in program.wait_windows(x11, 2) if w != window]
    other_page = panel.wait_load(since=since, url=panel.panel_url("/panel"))
    assert panel.run(other_page, GUARDED_FIELD)["value"] is True
    click_element(panel, x11, other, other_page, "#taslak")
    x11.press(other, *"ikinci")
    wait_for(lambda: draft(panel, other_page) == "ikinci", "the second window's draft")

    choose_from_menu(x11, other, DOSYA, 3)  # "&Exit"
    [first_asked] = [w for w in program.wait_windows(x11, 3) if w not in (window, other)]
    x11.press(first_asked, "Escape")  # stays: nothing further is asked, nothing closes
    assert sorted(program.wait_windows(x11, 2)) == sorted([window, other])
    assert (draft(panel, page), draft(panel, other_page)) == ("taslak", "ikinci")

    choose_from_menu(x11, other, DOSYA, 3)  # "&Exit"
    for _ in range(2):
        asked = wait_for(lambda: [w for w in program.windows(x11) if w not in (window, other)],
                         "a leave question")
        x11.press(asked[0], "alt+a")
        wait_for(lambda: asked[0] not in program.windows(x11), "the question answered")
    assert program.wait_exit() == 0



def test_a_page_that_no_longer_answers_lets_its_window_close(ostrelka, panel, x11):
    program, page, window = start_with_draft(ostrelka, panel, x11)
    # Busy for ever from its next task on: its beforeunload can never run.
    panel.run(page, "setTimeout(() => { for (;;) {} }, 0); return 1;")
    wait_for(lambda: not answers(panel, page), "the page to stop answering")
    x11.close(window)
    assert program.wait_exit(timeout=60) == 0


def answers(panel, page):
    try:
        return panel.run(page, "return 1;", timeout=2)["ok"]
    except TimeoutError:
        return False
