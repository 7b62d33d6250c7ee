"""The bridge commands seen from real panel pages, with their desktop effects observed for real:
notifications on the session bus (a recording server, and dunst as a real one), window icons on
the X server, windows, xdg-open calls and the idle time."""


import pytest

from harness import program_version, wait_for

ARGUMENT_ERROR = "Eksik ya da geçersiz argüman: "


@pytest.fixture
def started(start_on_panel):
    return start_on_panel()


def call(panel, page, command, args=None):
    """The page's answer as {"ok", "value"} or {"ok", "error"}."""
    answer = panel.invoke(page, command, args)
    answer.pop("errorType", None)
    return answer


def notifications_after(desktop, count):
    return wait_for(lambda: desktop.notifications() if len(desktop.notifications()) >= count else None,
                    f"{count} notifications")


def test_bildir_cuts_by_code_points_and_raises_a_silent_notification(panel, started, desktop):
    _, page, _ = started
    letters = "ş" * 150
    assert call(panel, page, "bildir", {"baslik": "a" * 200, "metin": letters}) == \
        {"ok": True, "value": None}
    assert call(panel, page, "bildir", {"baslik": letters, "metin": "ğ" * 400})["ok"]

    first, second = notifications_after(desktop, 2)
    assert (first["summary"], first["body"]) == ("a" * 120, letters)
    assert (second["summary"], second["body"]) == ("ş" * 120, "ğ" * 300)
    assert first["app_name"] == "Ostrelka"
    # Its click (the default action) brings the program back (test_notice_activation.py).
    assert (first["replaces_id"], first["app_icon"], first["actions"]) == (
        0, "", ["default", "Göster"])
    assert first["hints"] == {"suppress-sound": True, "desktop-entry": "com.dorvane.ostrelka"}
    assert first["expire_timeout"] == -1


def test_bildir_shows_on_a_real_notification_server(ostrelka, panel, dunst):
    ostrelka(environment={"DBUS_SESSION_BUS_ADDRESS": dunst.bus_address})
    page = panel.wait_load(url=panel.panel_url("/panel"))
    title = '<b>Rapor</b> & "tırnak" ' + "ş" * 150
    assert call(panel, page, "bildir", {"baslik": title, "metin": "ğ" * 400}) == \
        {"ok": True, "value": None}

    dunst.wait_displayed(1)
    dunst.close_all()
    [shown] = dunst.history()
    assert (shown["appname"], shown["summary"], shown["body"]) == (
        "Ostrelka", title[:120], "ğ" * 300)
    # dunst matched the notice to the application's desktop entry by its hint (dunst plays no
    # sound and reports no hints, so the silence is proven with the recording server above).
    assert shown["category"] == dunst.ENTRY_CATEGORY


def test_bildir_without_metin_is_rejected_and_shows_nothing(panel, started, desktop):
    _, page, _ = started
    assert call(panel, page, "bildir", {"baslik": "Eksik"}) == \
        {"ok": False, "error": ARGUMENT_ERROR + "metin"}
    assert call(panel, page, "bildir", {"baslik": "<b>Son</b> & \"tırnak\"", "metin": ""})["ok"]
    [only] = notifications_after(desktop, 1)
    assert (only["summary"], only["body"]) == ("<b>Son</b> & \"tırnak\"", "")


def test_hostile_arguments_get_answers_and_the_program_keeps_running(panel, started, desktop):
    _, page, _ = started
    script = """
        const answers = [];
        const call = async (name, args) => {
            try { answers.push(["ok", await window.ostrelka.invoke(name, args)]); }
            catch (error) { answers.push(["error", String(error && error.message || error)]); }
        };
        let deep = {};
        for (let i = 0; i < 5000; ++i) deep = {sayi: deep};
        const loop = {};
        loop.sayi = loop;
        // Both together just under the 1 MiB the bridge reads of a call's arguments, and beyond.
        const big = "ş".repeat(262000);
        const huge = "ş".repeat(3000000);
        await call("bildir", {baslik: big, metin: big});
        await call("bildir", {baslik: huge, metin: huge});
        await call("bildir", {baslik: "\\ud800x", metin: "y\\udfff"});
        await call("rozet", deep);
        await call("rozet", loop);
        await call("pencere", {url: huge});
        await call("tarayici", null);
        await call("bosta", [1, 2, 3]);
        return answers;
    """
    result = panel.run(page, script, timeout=60)
    assert result["ok"], result
    big, huge, surrogates, deep, loop, window, browser, idle = result["value"]
    assert big == ["ok", None]
    assert huge == ["error", ARGUMENT_ERROR + "baslik"], "arguments beyond 1 MiB are never read"
    assert surrogates[0] in ("ok", "error")  # refused as unreadable, or shown with replacements
    # Nesting deeper than the engine's stack and a cycle: arguments JSON cannot write.
    assert deep == loop == ["error", ARGUMENT_ERROR + "sayi"]
    assert window == ["error", ARGUMENT_ERROR + "url"]
    assert browser == ["error", ARGUMENT_ERROR + "url"]
    assert idle[0] == "ok"

    first = notifications_after(desktop, 1)[0]
    assert first["summary"] == "ş" * 120 and first["body"] == "ş" * 300
    assert call(panel, page, "surum") == {"ok": True, "value": program_version()}


def test_ten_thousand_notifications_do_not_freeze_the_windows(panel, started, desktop):
    _, page, _ = started
    script = """
        const calls = [];
        for (let i = 0; i < 10000; ++i)
            calls.push(window.ostrelka.invoke("bildir", {baslik: "Sel " + i, metin: ""}));
        await Promise.all(calls);
        return await window.ostrelka.invoke("surum", {});
    """
    result = panel.run(page, script, timeout=120)
    assert (result["ok"], result["value"]) == (True, program_version())
    assert call(panel, page, "magaza") == {"ok": True, "value": False}
    wait_for(lambda: len(desktop.notifications()) == 10000, "all 10000 notifications", timeout=120)


def test_rozet_badges_only_the_calling_window_and_0_restores_its_icon(panel, started, x11):
    program, page, window = started
    assert call(panel, page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    other_page = panel.wait_load(path="/takvim")
    other = next(w for w in program.wait_windows(x11, 2) if w != window)
    plain_icons = x11.icons(window)
    other_icons = x11.icons(other)
    assert plain_icons and other_icons == plain_icons

    assert call(panel, page, "rozet", {"sayi": 5}) == {"ok": True, "value": None}
    badged = wait_for(lambda: (icons := x11.icons(window)) != plain_icons and icons,
                      "the badge on the main window's icon")
    assert {(w, h) for w, h, _ in badged} == {(w, h) for w, h, _ in plain_icons}
    width, height, pixels = max(badged, key=lambda image: image[0])
    lower_right = pixels[(height * 3 // 4) * width + width * 3 // 4]
    assert (lower_right >> 16) & 0xFF > 0xC0 and (lower_right >> 8) & 0xFF < 0x60, \
        "the badge disc is red in the lower-right corner"

    assert call(panel, page, "rozet", {"sayi": 12})["ok"]
    assert call(panel, page, "surum")["ok"]
    assert x11.icons(window) == badged, "every count shows the same disc"
    assert call(panel, page, "rozet", {"sayi": "5"}) == {"ok": False, "error": ARGUMENT_ERROR + "sayi"}
    assert x11.icons(other) == other_icons

    assert call(panel, page, "rozet", {"sayi": 0})["ok"]
    wait_for(lambda: x11.icons(window) == plain_icons, "the main window's own icon back")
    assert call(panel, other_page, "rozet", {"sayi": 0})["ok"]
    assert x11.icons(other) == other_icons


def test_pencere_opens_panel_pages_only(panel, started, x11):
    program, page, _ = started
    assert call(panel, page, "pencere", {"url": panel.panel_url("/takvim")}) == \
        {"ok": True, "value": None}
    opened = panel.wait_load(path="/takvim")
    assert opened["url"] == panel.panel_url("/takvim")
    program.wait_windows(x11, 2)
    assert call(panel, opened, "surum")["ok"], "the new window's page is a panel page"

    assert call(panel, page, "pencere", {"url": "/takvim"}) == \
        {"ok": False, "error": "Geçersiz adres"}
    assert call(panel, page, "pencere", {"url": panel.url("website", "/takvim")}) == \
        {"ok": False, "error": "Yalnızca panel sayfaları açılabilir"}
    assert call(panel, page, "surum")["ok"]
    assert len(program.windows(x11)) == 2


def test_tarayici_hands_only_openable_addresses_to_the_desktop(panel, started, home):
    _, page, _ = started
    assert call(panel, page, "tarayici", {"url": "javascript:alert(1)"}) == \
        {"ok": True, "value": None}
    assert call(panel, page, "tarayici", {"url": "mailto:destek@dorvane.example"}) == \
        {"ok": True, "value": None}
    calls = wait_for(home.xdg_open_calls, "an xdg-open call")
    assert calls == [["mailto:destek@dorvane.example"]]


def test_bosta_counts_whole_seconds_since_the_last_input(panel, started, x11):
    _, page, window = started
    x11.click(window, 300, 400)
    assert call(panel, page, "bosta") == {"ok": True, "value": 0}
    def idle_seconds():
        answer = call(panel, page, "bosta")
        assert answer["ok"] and isinstance(answer["value"], int), answer
        return answer["value"]
    idle = wait_for(lambda: (seconds := idle_seconds()) >= 2 and seconds, "bosta at 2 s")
    assert idle < 60, idle
