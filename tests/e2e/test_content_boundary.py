"""What content other than the panel's own pages may do, tried as a hostile page would: another
host's page in a window, and another host's frame inside a panel page. Schemes the desktop
handles, new windows, handoffs to the browser, downloads and deep-link targets; the recording
xdg-open shows what reached the desktop."""

import json
import os
import re
import subprocess
import sys
from pathlib import Path
from urllib.parse import quote, urlsplit

from harness import wait_for

TRACE = {"OSTRELKA_TRACE": "1"}
DONE_TITLE = "İndirme tamamlandı"
MAILTO = "mailto:destek@dorvane.example"

# Makes the whole of the page one link (or one element with a click handler).
WHOLE_PAGE_LINK = """
    document.body.innerHTML = '<a id="her-yer" href=' + JSON.stringify(ADDRESS) +
        ' style="position:fixed;inset:0;display:block;background:#eee">bağlantı</a>';
    return null;
"""
WHOLE_PAGE_BUTTON = """
    document.body.innerHTML = '<div id="her-yer" style="position:fixed;inset:0;background:#eee">' +
        'düğme</div>';
    document.getElementById("her-yer").addEventListener("click", () => { ACTION });
    return null;
"""


def whole_page_link(panel, page, address):
    script = WHOLE_PAGE_LINK.replace("ADDRESS", json.dumps(address))
    assert panel.run(page, script)["ok"]


def whole_page_button(panel, page, action):
    assert panel.run(page, WHOLE_PAGE_BUTTON.replace("ACTION", action))["ok"]


def frame_in_panel_page(panel, page):
    """The panel page with another host's frame (/cerceve) and that frame's load event."""
    since = panel.events()[-1]["seq"]
    holder = panel.navigate(page, panel.panel_url("/cerceve"))
    inner = panel.wait_event(since=since, tur="yuklendi", cerceve=True)
    assert urlsplit(inner["url"]).hostname == urlsplit(panel.url("website", "/")).hostname
    return holder, inner


def viewport_point(panel, page, script):
    """`script`'s point in the page's viewport once the window has laid the page out: under the
    bar naming another host's origin, or without it on the panel."""
    on_panel = page["url"].startswith(panel.panel_root + "/")

    def settled():
        point = panel.run(page, script)["value"]
        return point if (point[3] == 860) == on_panel else None
    return wait_for(settled, "the page laid out below the origin bar, or without it")


def click_frame(panel, x11, window, holder):
    """A real click in the middle of the holder page's frame."""
    x11.click_in_page(window, viewport_point(panel, holder, """
        const box = document.querySelector("iframe").getBoundingClientRect();
        return [box.x + box.width / 2, box.y + box.height / 2, innerWidth, innerHeight];"""))


def click_page(panel, x11, window, page):
    x11.click_in_page(window, viewport_point(panel, page, "return [20, 20, innerWidth, innerHeight];"))


def test_only_mailto_and_tel_clicked_in_a_panel_page_reach_the_desktop(
        panel, x11, home, start_on_panel):
    program, page, window = start_on_panel()

    # Another host's frame inside a panel page: its whole area a link to a network share.
    holder, inner = frame_in_panel_page(panel, page)
    whole_page_link(panel, inner, "smb://sunucu/paylasim")
    click_frame(panel, x11, window, holder)

    # Another host's page in the main window, the same link.
    foreign = panel.navigate(holder, panel.url("website", "/haber"))
    whole_page_link(panel, foreign, "smb://sunucu/paylasim")
    click_page(panel, x11, window, foreign)
    whole_page_link(panel, foreign, MAILTO)
    click_page(panel, x11, window, foreign)

    # The panel's own mailto link, clicked: the one handoff. The earlier clicks came first, so
    # had any of them reached the desktop, it would be recorded before this one.
    back = panel.navigate(foreign, panel.panel_url("/gorevler"))
    whole_page_link(panel, back, MAILTO)
    click_page(panel, x11, window, back)
    wait_for(home.xdg_open_calls, "the mailto handoff")
    assert panel.invoke(back, "surum")["ok"]
    assert home.xdg_open_calls() == [[MAILTO]]
    # A link the panel's script follows without a click is not handed over either.
    assert panel.run(back, f"location.href = {json.dumps(MAILTO)}; return null;")["ok"]
    whole_page_link(panel, back, "tel:+902120000000")
    click_page(panel, x11, window, back)
    wait_for(lambda: len(home.xdg_open_calls()) > 1, "the tel handoff")
    assert home.xdg_open_calls() == [[MAILTO], ["tel:+902120000000"]]
    assert program.windows(x11) == [window]


def test_a_frame_of_another_host_opens_one_window_per_click_and_none_without(
        panel, x11, home, start_on_panel):
    program, page, window = start_on_panel()
    holder, inner = frame_in_panel_page(panel, page)
    target = json.dumps(panel.panel_url("/mesajlar"))

    # Twenty windows asked for without a click: none.
    assert panel.run(inner, f"for (let i = 0; i < 20; i++) window.open({target}); return null;")["ok"]
    # One click that asks for five panel windows and two browser handoffs: one of them.
    whole_page_button(panel, inner, f"for (let i = 0; i < 5; i++) window.open({target});"
                                    f" window.open({json.dumps(panel.url('website', '/a'))});")
    click_frame(panel, x11, window, holder)
    panel.wait_load(url=panel.panel_url("/mesajlar"))
    assert len(program.wait_windows(x11, 2)) == 2
    # The panel's own script still opens windows without a click.
    assert panel.run(holder, f"window.open({json.dumps(panel.panel_url('/takvim'))}); return null;")["ok"]
    panel.wait_load(url=panel.panel_url("/takvim"))
    assert len(program.wait_windows(x11, 3)) == 3
    assert len(panel.events(tur="yuklendi", url=panel.panel_url("/mesajlar"))) == 1
    assert home.xdg_open_calls() == []


def test_the_sign_in_rule_hands_the_browser_over_once_in_ten_seconds(
        ostrelka, panel, home, start_on_panel):
    program, page, window = start_on_panel(environment=TRACE)
    sign_in = "https://accounts.google.com/signin"

    def tried():
        return len(re.findall(rf"ostrelka-trace \S+ navigation {re.escape(sign_in)}",
                              program.stderr()))

    for attempt in range(1, 4):
        assert panel.run(page, f"location.href = {json.dumps(sign_in)}; return null;")["ok"]
        wait_for(lambda: tried() >= attempt, f"sign-in navigation {attempt}")
    wait_for(home.xdg_open_calls, "the profile page in the browser")
    assert home.xdg_open_calls() == [[panel.panel_url("/profil")]]
    assert panel.invoke(page, "surum")["ok"], "the window stays on the panel"


def test_downloads_of_other_content_need_the_user_after_the_first_and_names_show_what_they_are(
        panel, x11, home, desktop, start_on_panel):
    program, page, window = start_on_panel()
    website = urlsplit(panel.url("website", "/")).hostname
    for number, name in ((1, "bir.txt"), (2, "iki.txt"), (3, "uc.txt")):
        panel.set_response(website, f"/dosya/{number}", body_bytes=name.encode(),
                           content_type="application/octet-stream",
                           headers={"Content-Disposition": f'attachment; filename="{name}"'})
    # Shown as "raporhs.pdf" and with a line break in the notice, were it left as it is.
    hostile = "..-rapor\u202Efdp\n.sh"
    panel.set_response(website, "/dosya/4", body_bytes=b"#!/bin/sh\n",
                       content_type="application/octet-stream",
                       headers={"Content-Disposition":
                                f"attachment; filename*=UTF-8''{quote(hostile)}"})
    foreign = panel.navigate(page, panel.url("website", "/haber"))

    fetch = ("{ const a = document.createElement('a'); a.href = '/dosya/NUMBER'; a.download = '';"
             " document.body.append(a); a.click(); a.remove(); }")
    assert panel.run(foreign, fetch.replace("NUMBER", "1") + " return null;")["ok"]
    wait_for(lambda: (home.downloads / "bir.txt").exists(), "the first download")
    assert panel.run(foreign, fetch.replace("NUMBER", "2") + " return null;")["ok"]
    # A click that asks for two: one of them (the engine reports them in no fixed order).
    whole_page_button(panel, foreign, fetch.replace("NUMBER", "3") + fetch.replace("NUMBER", "4"))
    click_page(panel, x11, window, foreign)
    cleaned = {"3": "uc.txt", "4": "raporfdp.sh"}
    [saved] = wait_for(lambda: [n for n, name in cleaned.items()
                                if (home.downloads / name).exists()], "one of the clicked downloads")
    # Another click for the other one.
    missing = "4" if saved == "3" else "3"
    whole_page_button(panel, foreign, fetch.replace("NUMBER", missing))
    click_page(panel, x11, window, foreign)

    def notices():
        found = [n["body"] for n in desktop.notifications() if n["summary"] == DONE_TITLE]
        return found if len(found) >= 3 else None
    assert sorted(wait_for(notices, "three download notices")) == sorted([
        "bir.txt İndirilenler klasörüne kaydedildi.",
        "uc.txt İndirilenler klasörüne kaydedildi.",
        "raporfdp.sh İndirilenler klasörüne kaydedildi.",
    ])
    assert sorted(os.listdir(home.downloads)) == ["bir.txt", "raporfdp.sh", "uc.txt"]


def test_a_later_launchs_target_never_reaches_another_hosts_page(
        ostrelka, panel, x11, start_on_panel):
    program, page, window = start_on_panel()
    foreign = panel.navigate(page, panel.url("website", "/haber"))
    assert panel.run(foreign, 'window.ostrelkaHedef = (h) => rapor({tur: "hedef", hedef: h});'
                              " return null;")["ok"]

    later = ostrelka("ostrelka://gorevler?x=1")
    assert later.wait_exit() == 0, later.stderr()

    arrived = panel.wait_load(url=panel.panel_url("/gorevler?x=1"))
    assert not panel.events(tur="hedef")
    assert program.windows(x11) == [window]
    assert panel.invoke(arrived, "hedef") == {"ok": True, "value": None}, "delivered once"


def slow_panel_page(panel, path, seconds):
    """The development panel's own page at `path`, answered only after `seconds`."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools/dev-panel"))
    import pages  # the development panel's page maker
    body = pages.render_page(path, panel.panel_root, panel.url("website", ""))
    panel.set_response(urlsplit(panel.panel_root).hostname, path, body=body,
                       content_type="text/html; charset=utf-8", delay=seconds)


# Calls `bildir` and reads the clipboard every few milliseconds, reporting only what succeeds, and
# every hundredth try as a sign of life.
HAMMER = """
    let tries = 0;
    setInterval(() => {
        window.ostrelka.invoke("bildir", {baslik: "sahte", metin: "sahte bildirim"})
            .then(() => rapor({tur: "sahte-cevap"}), () => {});
        navigator.clipboard.readText().then(() => rapor({tur: "pano-okundu"}), () => {});
        if (++tries % 100 === 0) rapor({tur: "sahte-deneme", deneme: tries});
    }, 4);
    return null;
"""


def test_another_hosts_page_is_refused_until_the_panel_really_replaces_it(
        panel, x11, desktop, start_on_panel):
    program, page, window = start_on_panel()
    foreign = panel.navigate(page, panel.url("website", "/haber"))
    x11.click(window, 300, 300)  # the clipboard serves the focused page only
    slow_panel_page(panel, "/gorevler", 3)
    assert panel.run(foreign, HAMMER)["ok"]
    panel.wait_event(tur="sahte-deneme", sayfa=foreign["sayfa"])

    # Ctrl+2: the address is the panel's at once, the old page runs on for three seconds.
    pressed = panel.events()[-1]["seq"]
    x11.press(window, "ctrl+2")
    arrived = panel.wait_load(url=panel.panel_url("/gorevler"))
    tries_meanwhile = [e for e in panel.events(since=pressed, tur="sahte-deneme")
                       if e["seq"] < arrived["seq"]]
    assert tries_meanwhile, "the page kept calling while the panel was on its way"
    assert not panel.events(tur="sahte-cevap")
    assert not panel.events(tur="pano-okundu")
    assert panel.invoke(arrived, "surum")["ok"], "the panel's own calls are answered"
    assert not [n for n in desktop.notifications() if n["summary"] == "sahte"]


def origin_bar_moments(program):
    return re.findall(r"ostrelka-trace \S+ origin-bar main (.*)", program.stderr())


def test_a_window_on_another_host_names_it_and_leads_back_to_the_panel(
        ostrelka, panel, x11, start_on_panel):
    program, page, window = start_on_panel(environment=TRACE)
    tasks = panel.navigate(page, panel.panel_url("/gorevler"))
    assert origin_bar_moments(program) == [], "no bar on the panel"

    foreign = panel.navigate(tasks, panel.url("website", "/giris"))
    host = urlsplit(foreign["url"]).netloc
    wait_for(lambda: origin_bar_moments(program)[-1:] == [host], "the bar naming the host")
    # The page is lower by the bar: the window's content holds both.
    assert panel.run(foreign, "return innerHeight;")["value"] < 860

    plain = panel.navigate(foreign, panel.url("website", "/haber", scheme="http", port_name="http"))
    marked = f"Güvenli değil · {urlsplit(plain['url']).netloc}"
    wait_for(lambda: origin_bar_moments(program)[-1:] == [marked], "the plain http mark")

    # A host whose certificate the engine refuses (the panel's certificate names other hosts).
    assert panel.run(plain, "location.href = 'https://sahte.localhost/'; return null;")["ok"]
    wait_for(lambda: origin_bar_moments(program)[-1:] == ["Sertifika hatası · sahte.localhost"],
             lambda: f"the certificate error mark: {origin_bar_moments(program)}")

    button = re.findall(r"ostrelka-trace \S+ origin-bar-button main (\d+) (\d+)",
                        program.stderr())[-1]
    since = panel.events()[-1]["seq"]
    x11.click(window, int(button[0]), int(button[1]))
    back = panel.wait_event(since=since, tur="yuklendi", cerceve=False)
    assert back["url"] == panel.panel_url("/gorevler"), "back to the last panel page"
    wait_for(lambda: origin_bar_moments(program)[-1:] == ["-"], "the bar gone on the panel")
    assert panel.run(back, "return innerHeight;")["value"] == 860


class DragSource:
    """A file manager's window (drag_source) that drags `files` once the pointer leaves it with the
    button held, as a user drags a file out of a file manager."""

    def __init__(self, x11, files):
        self.x11 = x11
        self.process = subprocess.Popen(
            [os.environ["OSTRELKA_DRAG_SOURCE"], *map(str, files)], stdout=subprocess.PIPE,
            text=True, env=dict(os.environ, DISPLAY=x11.display, QT_QPA_PLATFORM="xcb"))
        ready = self.process.stdout.readline().split()
        assert ready[:1] == ["ready"], ready
        self.window = ready[1]

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=self.x11.display),
                       check=True)

    def drag_to(self, panel, window, point, entered):
        """Presses on the source, moves into the page to `point` until the page reports
        `entered` (its dragover), lets go there; answers the drop action the source was told."""
        self.xdotool("mousemove", "--window", self.window, "100", "100", "mousedown", "1",
                     "mousemove_relative", "20", "20", "mousemove_relative", "20", "20")
        x, y, view_width, view_height = point
        geometry = self.x11.geometry(window)
        target = (str(round(x + geometry.width - view_width)),
                  str(round(y + geometry.height - view_height)))
        step = 0

        def arrived():
            nonlocal step
            step += 1
            # Each move is an XDND position the page answers; wiggle until it has heard one.
            self.xdotool("mousemove", "--window", str(window), target[0],
                         str(int(target[1]) + step % 2))
            return panel.events(**entered)
        wait_for(arrived, "the page to feel the drag")
        self.xdotool("mouseup", "1")
        ended = self.process.stdout.readline().split()
        assert self.process.wait(timeout=30) == 0
        return ended


# The page reports the first dragover anywhere (without taking the drop), and takes drops only on
# its upload area, reporting the files it got.
DROP_PAGE = """
    document.body.innerHTML = '<div id="yukle" style="position:fixed;left:0;top:0;width:300px;' +
        'height:300px;background:#cde">Dosyaları buraya bırakın</div>';
    let felt = false;
    document.addEventListener("dragover", () => {
        if (!felt) { felt = true; rapor({tur: "surukleniyor"}); }
    });
    const area = document.getElementById("yukle");
    let felt_on_area = false;
    area.addEventListener("dragover", (event) => {
        event.preventDefault();
        if (!felt_on_area) { felt_on_area = true; rapor({tur: "alanda"}); }
    });
    area.addEventListener("drop", (event) => {
        event.preventDefault();
        rapor({tur: "birakildi", dosyalar: [...event.dataTransfer.files].map((f) => f.name)});
    });
    return null;
"""


def test_a_file_dropped_beside_the_upload_area_opens_nothing_and_on_it_reaches_the_page(
        panel, x11, home, tmp_path, start_on_panel):
    program, page, window = start_on_panel(environment=TRACE)
    dropped = tmp_path / "tuzak.html"
    dropped.write_text("<script>fetch('file:///etc/passwd')</script><p>yerel sayfa</p>")
    assert panel.run(page, DROP_PAGE)["ok"]

    # Beside the upload area: the page does not take it, and the window stays where it was.
    DragSource(x11, [dropped]).drag_to(panel, window, (800, 500, 1360, 860),
                                       {"tur": "surukleniyor", "sayfa": page["sayfa"]})
    assert panel.run(page, "return location.href;")["value"] == panel.panel_url("/panel")
    assert not panel.events(tur="yuklendi", url=lambda u: not u.startswith("https://"))
    assert program.windows(x11) == [window]

    # On the upload area: the page gets the file.
    DragSource(x11, [dropped]).drag_to(panel, window, (150, 150, 1360, 860), {"tur": "alanda"})
    taken = panel.wait_event(tur="birakildi")
    assert taken["dosyalar"] == ["tuzak.html"]
    assert panel.run(page, "return location.href;")["value"] == panel.panel_url("/panel")
    # The same page took both drags: no file was ever shown.
    assert "load-finished file:" not in program.stderr()
