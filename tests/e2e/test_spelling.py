"""Spell checking of text fields with Debian's Turkish and English (US) dictionaries, converted at
build time and found by the engine beside the program: a misspelled Turkish word and an English one
typed into a field get their dictionary's suggestions in the context menu, and choosing one
replaces the word."""

import json
import os
import re
import subprocess

import pytest

from harness import wait_for

TRACE = {"OSTRELKA_TRACE": "1", "LANG": "tr_TR.UTF-8"}
FIELD = '<div id="alan" contenteditable="true" spellcheck="true" style="font-size:24px">x</div>'


def menus_shown(program):
    return re.findall(r"ostrelka-trace \S+ context-menu (.*)", program.stderr())


def type_keys(x11, *keys):
    subprocess.run(["xdotool", "key", *keys], env=dict(os.environ, DISPLAY=x11.display), check=True)


def word_point(panel, page, word):
    """The middle of `word` in the field, as (x, y, viewport width, viewport height)."""
    result = panel.run(page, f"""
        const text = document.querySelector('#alan').firstChild;
        const range = document.createRange();
        const start = text.data.indexOf({json.dumps(word)});
        range.setStart(text, start);
        range.setEnd(text, start + {len(word)});
        const box = range.getBoundingClientRect();
        return [box.x + box.width / 2, box.y + box.height / 2, innerWidth, innerHeight];""")
    assert result["ok"], result
    return result["value"]


def suggestions_for(program, panel, x11, window, page, word):
    """Right-clicks `word` until the checker has marked it; answers the menu's entries."""
    def menu_with_suggestions():
        shown = len(menus_shown(program))
        x11.click_in_page(window, word_point(panel, page, word), button=3)
        wait_for(lambda: len(menus_shown(program)) > shown, f"a context menu on {word}")
        entries = menus_shown(program)[-1].split("|")
        if entries[0] != "Geri al":
            return entries
        type_keys(x11, "Escape")  # not marked yet
        return None
    return wait_for(menu_with_suggestions, f"suggestions for {word}")


def field_text(panel, page):
    return panel.run(page, "return document.querySelector('#alan').textContent;")["value"]


@pytest.mark.parametrize("misspelled, meant", [("merhba", "merhaba"), ("speling", "spelling")])
def test_a_misspelled_word_gets_its_dictionarys_suggestions(ostrelka, panel, x11, misspelled, meant):
    program = ostrelka(environment=TRACE)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    assert panel.run(page, f"document.body.innerHTML = {FIELD!r}; return 1;")["ok"]
    # Typed by the keyboard into the field, as a user writes.
    x11.click_in_page(window, word_point(panel, page, "x"))
    type_keys(x11, "End", "BackSpace")
    x11.type_text(window, f"bir {misspelled} daha ")

    entries = suggestions_for(program, panel, x11, window, page, misspelled)
    assert meant in entries, entries
    type_keys(x11, *["Down"] * (entries.index(meant) + 1), "Return")
    wait_for(lambda: field_text(panel, page).split() == ["bir", meant, "daha"],
             lambda: f"{meant!r} in place of {misspelled!r}: {field_text(panel, page)!r}")
