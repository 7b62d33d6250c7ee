"""The running program's windows: start, size and place, the window factory's extra windows, the
navigation and new-window policies, and how closing windows ends the program."""

import json

import pytest

from harness import wait_for

WIDTH, HEIGHT = 1360, 860


def start_on_panel(ostrelka, panel, x11):
    program = ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    return program, page, window


def open_window(panel, page, url):
    panel.run(page, f"window.open({json.dumps(url)}); return null;")


def settle(panel, page):
    """One bridge round trip: whatever the program decided before it has been carried out."""
    assert panel.invoke(page, "surum")["ok"]


def test_main_window_leaves_the_start_page_for_the_panel_for_good(ostrelka, panel, x11):
    program, page, window = start_on_panel(ostrelka, panel, x11)

    assert x11.title(window) == "Ostrelka"
    assert page["gecmis"] == 1, "the start page must not stay behind the panel in the history"
    assert page["gorunurluk"] == "visible"
    assert x11.icons(window), "every window shows the product mark as its icon"


def test_window_opens_centred_at_its_size_and_cannot_shrink_below_the_minimum(ostrelka, panel, x11):
    program, page, window = start_on_panel(ostrelka, panel, x11)

    geometry = x11.geometry(window)
    screen_width, screen_height = x11.screen_size()
    assert (geometry.width, geometry.height) == (WIDTH, HEIGHT)
    assert abs(geometry.x - (screen_width - WIDTH) // 2) <= 1
    assert abs(geometry.y - (screen_height - HEIGHT) // 2) <= 1
    assert x11.minimum_size(window) == (960, 640)


def test_launch_link_takes_the_start_page_to_its_target(ostrelka, panel):
    ostrelka("ostrelka://gorevler")

    page = panel.wait_load(path="/gorevler")
    assert page["url"] == panel.panel_url("/gorevler")
    assert page["gecmis"] == 1
    assert not panel.events(tur="yuklendi", path="/panel"), "the start address must not load first"
    assert panel.invoke(page, "hedef") == {"ok": True, "value": None}, "the target is taken once"


def test_extra_panel_windows_come_from_the_bridge_and_from_window_open(ostrelka, panel, x11, home):
    program, page, main = start_on_panel(ostrelka, panel, x11)

    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")}) == \
        {"ok": True, "value": None}
    first = panel.wait_load(url=panel.panel_url("/takvim"))
    [p1] = [w for w in program.wait_windows(x11, 2) if w != main]

    # A small pop-up asked for by the page still becomes a full window.
    panel.run(page, f"window.open({json.dumps(panel.panel_url('/mesajlar'))}, '_blank',"
                    " 'width=300,height=200'); return null;")
    second = panel.wait_load(url=panel.panel_url("/mesajlar"))
    [p2] = [w for w in program.wait_windows(x11, 3) if w not in (main, p1)]

    for window in (p1, p2):
        assert x11.title(window) == "Ostrelka"
        geometry = x11.geometry(window)
        assert (geometry.width, geometry.height) == (WIDTH, HEIGHT)
        assert x11.minimum_size(window) == (960, 640)
    assert first["gecmis"] == 1 and second["gecmis"] == 1, "each extra window has its own history"
    assert home.xdg_open_calls() == []
    assert [x11.role(window) for window in (main, p1, p2)] == ["main", "p-1", "p-2"]

    x11.close(p1)
    program.wait_windows(x11, 2)
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/gorevler")})["ok"]
    panel.wait_load(url=panel.panel_url("/gorevler"))
    [p3] = [w for w in program.wait_windows(x11, 3) if w not in (main, p2)]
    assert x11.role(p3) == "p-3", "a label is never given out twice"


def test_new_window_requests_for_other_addresses_go_to_the_browser_or_nowhere(
        ostrelka, panel, x11, home):
    program, page, window = start_on_panel(ostrelka, panel, x11)
    foreign = panel.url("website", "/haber")

    for nowhere in ("about:blank", "data:text/html,<p>x</p>"):
        open_window(panel, page, nowhere)
    open_window(panel, page, panel.url("panel", "/panel", scheme="http", port_name="http"))
    open_window(panel, page, foreign)

    calls = wait_for(lambda: home.xdg_open_calls() if len(home.xdg_open_calls()) >= 2 else None,
                     "the two hand-overs to the browser")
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
        ostrelka, panel, x11, home, link, modifiers, opens):
    program, page, main = start_on_panel(ostrelka, panel, x11)
    windows_page = panel.navigate(page, panel.panel_url("/pencereler"))

    x11.click_in_page(main, panel.element_center(windows_page, link), modifiers)

    if opens:
        panel.wait_load(url=panel.panel_url(opens))
        program.wait_windows(x11, 2)
        assert home.xdg_open_calls() == []
    else:
        wait_for(home.xdg_open_calls, "the hand-over to the browser")
        assert home.xdg_open_calls() == [[panel.url("website", "/haber")]]
        settle(panel, windows_page)
        assert program.windows(x11) == [main]


@pytest.mark.parametrize("how", ["link", "redirect"])
def test_google_sign_in_opens_the_profile_page_in_the_browser_instead(
        ostrelka, panel, x11, home, how):
    program, page, window = start_on_panel(ostrelka, panel, x11)
    target = ("https://accounts.google.com/ServiceLogin" if how == "link"
              else panel.panel_url("/giris/yonlendir"))

    panel.run(page, f"setTimeout(() => location.assign({json.dumps(target)}), 0); return null;")

    wait_for(home.xdg_open_calls, "the hand-over of the profile page")
    assert home.xdg_open_calls() == [[panel.panel_url("/profil")]]
    still = panel.run(page, "return location.href;")
    assert still["value"] == panel.panel_url("/panel"), "the window stays on its page"
    assert program.windows(x11) == [window]


def test_closing_the_main_window_keeps_the_others_and_the_last_one_ends_the_program(
        ostrelka, panel, x11):
    program, page, main = start_on_panel(ostrelka, panel, x11)
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    extra = panel.wait_load(url=panel.panel_url("/takvim"))
    [p1] = [w for w in program.wait_windows(x11, 2) if w != main]

    x11.close(main)
    assert program.wait_windows(x11, 1) == [p1]
    assert program.running
    assert panel.invoke(extra, "surum") == {"ok": True, "value": "2.5.0"}

    x11.close(p1)
    assert program.wait_exit() == 0


def test_a_start_that_cannot_set_up_reports_why_and_fails(ostrelka, x11, tmp_path):
    # The per-user folder for the single-instance objects cannot be made under a plain file.
    blocked = tmp_path / "not-a-folder"
    blocked.write_text("")

    program = ostrelka(environment={"XDG_RUNTIME_DIR": str(blocked), "TMPDIR": str(blocked)})

    assert program.wait_exit() != 0
    [report] = [line for line in program.stderr().splitlines() if line.startswith("Ostrelka")]
    text, separator, description = report.partition(": ")
    assert (text, separator) == ("Ostrelka başlatılamadı", ": ") and description
    assert program.windows(x11) == []
