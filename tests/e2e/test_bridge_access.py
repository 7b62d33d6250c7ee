"""Who may call the bridge, checked from real pages: the panel on its default https port may; the
same page over http, on another port, on another host or in a frame of another origin may not."""

import pytest

from harness import program_version


@pytest.fixture
def main_page(ostrelka, panel):
    ostrelka()
    return panel.wait_load(url=panel.panel_url("/panel"))


def test_panel_page_gets_answers_and_sees_notifications_denied(panel, main_page):
    assert panel.invoke(main_page, "surum") == {"ok": True, "value": program_version()}
    assert panel.invoke(main_page, "hedef") == {"ok": True, "value": None}
    assert panel.invoke(main_page, "magaza", {"ne olursa": 1}) == {"ok": True, "value": False}
    assert main_page["kopru"] == "object"
    assert main_page["bildirimIzni"] == "denied"


# A page's own notification fails as a denied one: its error event comes after the constructor
# returns, permission requests answer "denied" to the promise and the callback, nothing is shown.
NOTIFICATION_ATTEMPT = """
const seen = [];
const notification = new Notification("Başlık", { body: "metin" });
notification.addEventListener("error", () => seen.push("event"));
notification.onerror = () => seen.push("onerror");
seen.push("constructed");
const toCallback = new Promise((resolve) => Notification.requestPermission(resolve));
const answered = await Notification.requestPermission();
await new Promise((resolve) => setTimeout(resolve, 200));
return { seen, answered, callback: await toCallback, permission: Notification.permission };
"""


def test_page_notifications_fail_as_denied_and_show_nothing(panel, main_page, desktop):
    result = panel.run(main_page, NOTIFICATION_ATTEMPT)
    assert result["value"] == {"seen": ["constructed", "event", "onerror"], "answered": "denied",
                               "callback": "denied", "permission": "denied"}, result
    assert desktop.notifications() == []


@pytest.mark.parametrize("scheme, host, port_name", [
    ("http", "panel", "http"),
    ("https", "panel", "https_alt"),
    ("https", "website", "https"),
])
def test_pages_off_the_panel_pattern_are_refused(panel, main_page, home, scheme, host, port_name):
    address = panel.url(host, "/panel", scheme=scheme, port_name=port_name)
    page = panel.navigate(main_page, address)

    for command, args in [("surum", None), ("hedef", None),
                          ("tarayici", {"url": panel.url("website", "/disari")})]:
        answer = panel.invoke(page, command, args)
        assert answer["ok"] is False and answer["error"], (command, answer)
    assert home.xdg_open_calls() == [], "a refused call never reaches its command"


def test_frame_of_another_origin_inside_a_panel_page_is_refused(panel, main_page):
    panel.navigate(main_page, panel.panel_url("/cerceve"))
    frame = panel.wait_event(tur="yuklendi", cerceve=True)

    assert frame["url"] == panel.url("website", "/cerceve-ici")
    assert panel.invoke(frame, "surum")["ok"] is False


def test_command_names_outside_the_table_are_refused(panel, main_page, desktop):
    for command in ("Surum", "bildirim:goster", "pencere ", "olay:yay"):
        answer = panel.invoke(main_page, command, {"baslik": "x", "metin": "y"})
        assert answer["ok"] is False and answer["error"], (command, answer)
    assert desktop.notifications() == []
