"""Where `bosta` gets the user's idle time: GNOME's idle monitor first, then the session's screen
saver service, then the X server's screen-saver extension; a service that is absent, fails or hangs
is passed over within 200 ms. Proven against recording stand-ins of both services on the session
bus, and inside the real GNOME compositor (mutter, headless, with Xwayland)."""


import pytest

from harness import FakeServices, wait_for

GNOME = "org.gnome.Mutter.IdleMonitor"
SCREEN_SAVER = "org.freedesktop.ScreenSaver"
# Far below the bus's own 25 s time-out for an unanswered call, and above the 200 ms limit.
HUNG_CALL_BOUND_MS = 1500


def timed_bosta(panel, page):
    """bosta's answer and how long the page waited for it, in milliseconds."""
    result = panel.run(page, "const begun = performance.now(); const answer = await invoke('bosta');"
                             " return {answer, waited: performance.now() - begun};")
    assert result["ok"], result
    return result["value"]["answer"], result["value"]["waited"]


@pytest.mark.parametrize("services, idle_seconds, asked, hangs", [
    pytest.param({"idle_monitor": 12_400, "screen_saver": 45_000}, 12, [GNOME], False,
                 id="GNOME's monitor first"),
    pytest.param({"idle_monitor": "error", "screen_saver": 45_900}, 45, [GNOME, SCREEN_SAVER], False,
                 id="a failing monitor is passed over"),
    pytest.param({"screen_saver": 7_000}, 7, [SCREEN_SAVER], False, id="the screen saver alone"),
    pytest.param({"idle_monitor": "hang", "screen_saver": 3_000}, 3, [GNOME, SCREEN_SAVER], True,
                 id="a hung monitor is given up"),
    pytest.param({"idle_monitor": "error", "screen_saver": "hang"}, None, [GNOME, SCREEN_SAVER], True,
                 id="the X server last"),
])
def test_bosta_asks_the_desktops_services_in_order(
        services, idle_seconds, asked, hangs, desktop, ostrelka, panel, tmp_path):
    fakes = FakeServices(desktop.bus_address, tmp_path / "services", **services)
    try:
        ostrelka()
        page = panel.wait_load(url=panel.panel_url("/panel"))
        answer, waited = timed_bosta(panel, page)
        if idle_seconds is None:  # Xvfb's own count, which no test input has reset
            assert answer["ok"] and 0 <= answer["value"] < 3600, answer
        else:
            assert answer == {"ok": True, "value": idle_seconds}, answer
        assert [entry["service"] for entry in fakes.records("idle")] == asked
        if hangs:
            assert waited < HUNG_CALL_BOUND_MS, f"bosta waited {waited:.0f} ms behind a hung service"
    finally:
        fakes.stop()


def bosta(panel, page):
    answer = panel.invoke(page, "bosta")
    assert answer["ok"], answer
    return answer["value"]


def test_inside_gnome_bosta_follows_the_compositors_idle_monitor(gnome, ostrelka, panel):
    ostrelka(environment=gnome.environment())
    page = panel.wait_load(url=panel.panel_url("/panel"))

    gnome.reset_idle_time()
    assert bosta(panel, page) == 0
    idle = wait_for(lambda: (seconds := bosta(panel, page)) >= 2 and seconds, "bosta at 2 s")
    assert idle <= gnome.idle_milliseconds() // 1000, idle

    # Input as GNOME counts it: the monitor starts again from 0, and so does bosta.
    gnome.reset_idle_time()
    assert bosta(panel, page) == 0
    wait_for(lambda: bosta(panel, page) >= 1, "bosta counting again")
