"""The page's context menu in the real program: a right-click on a link, a field, an image and the
page itself shows the Turkish entries for what is under the pointer and nothing for the page's
source or the developer tools; entries are chosen by their access keys, as a user may, and their
effects read back from the X clipboard, the page and the recording xdg-open."""

import base64
import os
import re
import struct
import subprocess
import zlib

from harness import wait_for
from harness.page_input import click_element

TRACE = {"OSTRELKA_TRACE": "1"}


def red_square_png(size=40):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


IMAGE = "data:image/png;base64," + base64.b64encode(red_square_png()).decode()
PAGE = f"""
    <p><a id="dis" href="https://ornek.example/belge?no=7">dış bağlantı</a></p>
    <p><a id="dosya" href="file:///etc/passwd">dosya bağlantısı</a></p>
    <p><textarea id="alan" rows="3" cols="40">iki kelime</textarea></p>
    <p><img id="resim" src="{IMAGE}" width="40" height="40"></p>
    <p id="bos" style="height:200px"></p>
"""
LINK_ENTRIES = ["Bağlantıyı tarayıcıda aç", "Bağlantı adresini kopyala"]
FIELD_ENTRIES = ["Geri al", "Yinele", "Kes", "Kopyala", "Yapıştır", "Tümünü seç"]


def menus_shown(program):
    return re.findall(r"ostrelka-trace \S+ context-menu (.*)", program.stderr())


def right_click(program, panel, x11, window, page, selector):
    """The entries of the menu that a right-click on `selector` opens."""
    shown = len(menus_shown(program))
    click_element(panel, x11, window, page, selector, button=3)
    wait_for(lambda: len(menus_shown(program)) > shown, f"a context menu on {selector}")
    return menus_shown(program)[-1].split("|")


def type_keys(x11, *keys):
    """Keys to the open menu (focusing a window first would close it)."""
    subprocess.run(["xdotool", "key", *keys], env=dict(os.environ, DISPLAY=x11.display), check=True)


def clipboard(x11, target="UTF8_STRING"):
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                            capture_output=True, timeout=10,
                            env=dict(os.environ, DISPLAY=x11.display, LC_ALL="C.UTF-8"))
    return result.stdout if result.returncode == 0 else None


def test_entries_follow_what_is_under_the_pointer_and_act(ostrelka, panel, x11, home):
    program = ostrelka(environment=TRACE)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    assert panel.run(page, f"document.body.innerHTML = {PAGE!r}; return 1;")["ok"]

    # A link: open in the system browser hands its address over; copy puts it on the clipboard.
    assert right_click(program, panel, x11, window, page, "#dis") == LINK_ENTRIES
    type_keys(x11, "a")
    wait_for(lambda: home.xdg_open_calls() == [["https://ornek.example/belge?no=7"]],
             lambda: f"the link handed over: {home.xdg_open_calls()}")
    assert right_click(program, panel, x11, window, page, "#dis") == LINK_ENTRIES
    type_keys(x11, "k")
    wait_for(lambda: clipboard(x11) == b"https://ornek.example/belge?no=7", "the link copied")

    # A link the desktop must not be handed: no entry that would open it.
    assert right_click(program, panel, x11, window, page, "#dosya") == ["Bağlantı adresini kopyala"]
    type_keys(x11, "Escape")

    # A field: the editing entries; "Tümünü seç" selects the field's text.
    assert right_click(program, panel, x11, window, page, "#alan") == FIELD_ENTRIES
    type_keys(x11, "t")
    selected = "const f = document.querySelector('#alan'); return [f.selectionStart, f.selectionEnd];"
    wait_for(lambda: panel.run(page, selected)["value"] == [0, len("iki kelime")],
             "the field's text selected")

    # An image: copy puts the picture itself on the clipboard.
    assert right_click(program, panel, x11, window, page, "#resim") == ["Resmi kopyala"]
    type_keys(x11, "r")
    wait_for(lambda: (clipboard(x11, "image/png") or b"").startswith(b"\x89PNG"),
             "the image on the clipboard")

    # The page itself: history and reload, never the source or the developer tools.
    assert right_click(program, panel, x11, window, page, "#bos") == ["Geri", "İleri", "Yenile"]
    type_keys(x11, "Escape")
    assert home.xdg_open_calls() == [["https://ornek.example/belge?no=7"]]
