"""The running program's windows: start, size and place, the window factory's extra windows, the
navigation and new-window policies, and how closing windows ends the program."""

import json
from urllib.parse import unquote, urlsplit

import pytest

from harness import program_version, wait_for

WIDTH, HEIGHT = 1360, 860


def open_window(panel, page, url):
    panel.run(page, f"window.open({json.dumps(url)}); return null;")


def settle(panel, page):
    """One bridge round trip: whatever the program decided before it has been carried out."""
    assert panel.invoke(page, "surum")["ok"]


def test_main_window_leaves_the_start_page_for_the_panel_for_good(panel, x11, start_on_panel):
    program, page, window = start_on_panel()

    assert x11.title(window) == "Ostrelka"
    assert page["gecmis"] == 1, "the start page must not stay behind the panel in the history"
    assert page["gorunurluk"] == "visible"
    assert x11.icons(window), "every window shows the product mark as its icon"


def test_window_opens_centred_at_its_size_and_cannot_shrink_below_the_minimum(
        panel, x11, start_on_panel):
    program, page, window = start_on_panel()

    # The sizes are the web content's own; the menu bar sits above it.
    content = panel.run(page, "return [innerWidth, innerHeight];")["value"]
    assert content == [WIDTH, HEIGHT]
    geometry = x11.geometry(window)
    menu_bar = geometry.height - HEIGHT
    assert geometry.width == WIDTH and 0 < menu_bar < 60
    screen_width, screen_height = x11.screen_size()
    assert abs(geometry.x - (screen_width - WIDTH) // 2) <= 1
    assert abs(geometry.y - (screen_height - geometry.height) // 2) <= 1
    assert x11.minimum_size(window) == (960, 640 + menu_bar)


def test_launch_link_takes_the_start_page_to_its_target(ostrelka, panel):
    ostrelka("ostrelka://gorevler")

    page = panel.wait_load(path="/gorevler")
    assert page["url"] == panel.panel_url("/gorevler")
    assert page["gecmis"] == 1
    assert not panel.events(tur="yuklendi", path="/panel"), "the start address must not load first"
    assert panel.invoke(page, "hedef") == {"ok": True, "value": None}, "the target is taken once"


def test_extra_panel_windows_come_from_the_bridge_and_from_window_open(
        panel, x11, home, start_on_panel):
    program, page, main = start_on_panel()

    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")}) == \
        {"ok": True, "value": None}
    first = panel.wait_load(url=panel.panel_url("/takvim"))
    [p1] = [w for w in program.wait_windows(x11, 2) if w != main]

    # A small pop-up asked for by the page still becomes a full window.
    panel.run(page, f"window.open({json.dumps(panel.panel_url('/mesajlar'))}, '_blank',"
                    " 'width=300,height=200'); return null;")
    second = panel.wait_load(url=panel.panel_url("/mesajlar"))
    [p2] = [w for w in program.wait_windows(x11, 3) if w not in (main, p1)]

    for window, shown in ((p1, first), (p2, second)):
        assert x11.title(window) == "Ostrelka"
        assert panel.run(shown, "return [innerWidth, innerHeight];")["value"] == [WIDTH, HEIGHT]
        menu_bar = x11.geometry(window).height - HEIGHT
        assert x11.minimum_size(window) == (960, 640 + menu_bar)
    assert first["gecmis"] == 1 and second["gecmis"] == 1, "each extra window has its own history"
    assert home.xdg_open_calls() == []
    assert [x11.role(window) for window in (main, p1, p2)] == ["main", "p-1", "p-2"]

    x11.close(p1)
    program.wait_windows(x11, 2)
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/gorevler")})["ok"]
    panel.wait_load(url=panel.panel_url("/gorevler"))
    [p3] = [w for w in program.wait_windows(x11, 3) if w not in (main, p2)]
    assert x11.role(p3) == "p-3", "a label is never given out twice"


def test_pencere_takes_panel_addresses_whose_characters_stay_as_written(panel, x11, start_on_panel):
    program, page, main = start_on_panel()
    query = 'q={"durum":1}|b^&indirim=100%&kod=%41'

    answer = panel.invoke(page, "pencere", {"url": panel.panel_url("/gorevler") + "?" + query})
    assert answer == {"ok": True, "value": None}
    opened = panel.wait_load(path="/gorevler")
    # The web engine may escape what the address leaves as written; the meaning stays.
    assert unquote(urlsplit(opened["url"]).query) == unquote(query.replace("100%", "100%25"))
    [extra] = [w for w in program.wait_windows(x11, 2) if w != main]
    assert x11.role(extra) == "p-1"


def test_new_window_requests_for_other_addresses_go_to_the_browser_or_nowhere(
        panel, x11, home, start_on_panel):
    program, page, window = start_on_panel()
    foreign = panel.url("website", "/haber")

    for nowhere in ("about:blank", "data:text/html,<p>x</p>"):
        open_window(panel, page, nowhere)
    open_window(panel, page, panel.url("panel", "/panel", scheme="http", port_name="http"))
    open_window(panel, page, foreign)

    calls = wait_for(lambda: home.xdg_open_calls() if len(home.xdg_open_calls()) >= 2 else None,
                     "the two handoffs to the browser")
    settle(panel, page)
    assert calls == [[panel.url("panel", "/panel", scheme="http", port_name="http")], [foreign]]
    assert program.windows(x11) == [window]
    assert not panel.events(tur="yuklendi", path="/haber")


@pytest.mark.parametrize("link, modifiers, opens", [
    ("panel-bos-hedef", (), "/gorevler"),
    ("yabanci-bos-hedef", (), None),
    ("panel-baglanti", ("ctrl",), "/takvim"),
    ("yabanci-baglanti", ("shift",), None),
])
def test_blank_target_and_modified_clicks_reach_the_new_window_policy(
        panel, x11, home, link, modifiers, opens, start_on_panel):
    program, page, main = start_on_panel()
    windows_page = panel.navigate(page, panel.panel_url("/pencereler"))

    x11.click_in_page(main, panel.element_center(windows_page, link), modifiers)

    if opens:
        panel.wait_load(url=panel.panel_url(opens))
        program.wait_windows(x11, 2)
        assert home.xdg_open_calls() == []
    else:
        wait_for(home.xdg_open_calls, "the handoff to the browser")
        assert home.xdg_open_calls() == [[panel.url("website", "/haber")]]
        settle(panel, windows_page)
        assert program.windows(x11) == [main]


@pytest.mark.parametrize("how", ["link", "redirect"])
def test_google_sign_in_opens_the_profile_page_in_the_browser_instead(
        panel, x11, home, how, start_on_panel):
    program, page, window = start_on_panel()
    target = ("https://accounts.google.com/ServiceLogin" if how == "link"
              else panel.panel_url("/giris/yonlendir"))

    panel.run(page, f"setTimeout(() => location.assign({json.dumps(target)}), 0); return null;")

    wait_for(home.xdg_open_calls, "the handoff of the profile page")
    assert home.xdg_open_calls() == [[panel.panel_url("/profil")]]
    still = panel.run(page, "return location.href;")
    assert still["value"] == panel.panel_url("/panel"), "the window stays on its page"
    assert program.windows(x11) == [window]


def test_closing_the_main_window_keeps_the_others_and_the_last_one_ends_the_program(
        panel, x11, start_on_panel):
    program, page, main = start_on_panel()
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    extra = panel.wait_load(url=panel.panel_url("/takvim"))
    [p1] = [w for w in program.wait_windows(x11, 2) if w != main]

    x11.close(main)
    assert program.wait_windows(x11, 1) == [p1]
    assert program.running
    assert panel.invoke(extra, "surum") == {"ok": True, "value": program_version()}

    x11.close(p1)
    assert program.wait_exit() == 0


def test_a_start_that_cannot_set_up_reports_why_and_fails(ostrelka, x11, tmp_path):
    # The per-user folder for the single-instance objects cannot be made under a plain file.
    blocked = tmp_path / "not-a-folder"
    blocked.write_text("")

    program = ostrelka(environment={"XDG_RUNTIME_DIR": str(blocked),
                                    "XDG_CACHE_HOME": str(blocked)})

    assert_startup_failure(program)
    assert program.windows(x11) == []


@pytest.mark.parametrize("display", [
    {"DISPLAY": ":97"},
    {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "gone-0"},
    {"QT_QPA_PLATFORM": "", "DISPLAY": ":97", "WAYLAND_DISPLAY": "gone-0"},
], ids=["x11", "wayland", "either"])
def test_a_display_that_cannot_be_reached_ends_the_start_with_its_own_report(ostrelka, display):
    program = ostrelka(environment=display)
    assert_startup_failure(program)


def assert_startup_failure(program):
    """The program ended by itself, non-zero, with its own one-line report (not a crash)."""
    status = program.wait_exit()
    assert status > 0, f"exit status {status}"
    [report] = [line for line in program.stderr().splitlines() if line.startswith("Ostrelka")]
    text, separator, description = report.partition(": ")
    assert (text, separator) == ("Ostrelka başlatılamadı", ": ") and description
