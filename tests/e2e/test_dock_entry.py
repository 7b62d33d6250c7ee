"""The application's entry on docks and task managers, as a dock sees it: a listener on the session
bus records every com.canonical.Unity.LauncherEntry Update signal. The entry shows the largest
`rozet` count among the open windows, and the combined progress of downloads and of the update
package while they run."""

import json
import os
import time

import pytest

from harness import FakeServices, call, wait_for

APPLICATION_URI = "application://com.dorvane.ostrelka.desktop"
DONE_TITLE = "İndirme tamamlandı"
# The program publishes progress at most four times a second.
PROGRESS_PER_SECOND = 4


@pytest.fixture
def dock(desktop, tmp_path):
    listener = FakeServices(desktop.bus_address, tmp_path / "dock", launcher_entry=True)
    yield listener
    listener.stop()


@pytest.fixture
def started(start_on_panel, dock):
    # The dock listens before the program starts, so that it hears the program's first signals.
    return start_on_panel()


def updates_after(dock, count):
    return wait_for(lambda: dock.updates() if len(dock.updates()) >= count else None,
                    f"{count} launcher-entry updates")


def counts(updates):
    return [(u["properties"]["count"], u["properties"]["count-visible"]) for u in updates]


def rozet(panel, page, count):
    assert panel.invoke(page, "rozet", {"sayi": count}) == {"ok": True, "value": None}


def test_the_dock_shows_the_largest_count_among_the_open_windows(panel, started, x11, dock):
    program, page, window = started
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    other_page = panel.wait_load(path="/takvim")
    other = next(w for w in program.wait_windows(x11, 2) if w != window)

    rozet(panel, page, 3)
    rozet(panel, other_page, 7)
    rozet(panel, page, 9)
    rozet(panel, page, 2)  # the other window's 7 is the largest again
    rozet(panel, page, 2)  # the same again: docks are not told
    updates_after(dock, 4)
    x11.close(other)  # the window holding the largest count goes
    updates_after(dock, 5)
    rozet(panel, page, 0)
    updates = updates_after(dock, 6)

    assert counts(updates) == [(3, True), (7, True), (9, True), (7, True), (2, True), (0, False)]
    assert {u["app_uri"] for u in updates} == {APPLICATION_URI}
    assert all(u["properties"]["progress-visible"] is False for u in updates)
    [(sender, path)] = {(u["sender"], u["path"]) for u in updates}
    # A dock that starts now asks for the entry's state instead of waiting for the next change.
    uri, properties = call(dock.bus_address, sender, path, "com.canonical.Unity.LauncherEntry",
                           "Query")
    assert (str(uri), bool(properties["count-visible"]), int(properties["count"])) == \
        (APPLICATION_URI, False, 0)


def download(panel, page, path):
    script = (f"const a = document.createElement('a'); a.href = {json.dumps(path)}; a.download = '';"
              " document.body.append(a); a.click(); a.remove(); return null;")
    assert panel.run(page, script)["ok"]


def wait_notice(desktop):
    return wait_for(lambda: [n for n in desktop.notifications() if n["summary"] == DONE_TITLE],
                    "the download's notice", timeout=60)


def assert_rising_then_hidden(updates, seconds):
    shown = [u["properties"]["progress"] for u in updates if u["properties"]["progress-visible"]]
    assert len(set(shown)) >= 3, shown
    assert shown == sorted(shown) and 0 <= shown[0] and shown[-1] <= 1, shown
    assert len(shown) <= seconds * PROGRESS_PER_SECOND + 3, f"{len(shown)} updates in {seconds} s"
    last = updates[-1]["properties"]
    assert (last["progress-visible"], last["count-visible"]) == (False, False)


def test_a_slow_download_shows_rising_progress_that_hides_when_it_ends(
        panel, started, desktop, home, dock):
    _, page, _ = started
    began = time.monotonic()
    download(panel, page, "/indir/yavas?bayt=3000000&saniye=3")
    wait_notice(desktop)
    wait_for(lambda: dock.updates() and not dock.updates()[-1]["properties"]["progress-visible"],
             "the progress hidden")
    assert_rising_then_hidden(dock.updates(), time.monotonic() - began)
    assert (home.downloads / "yavas.bin").stat().st_size == 3000000


def test_a_download_of_unknown_size_shows_no_fraction(panel, started, desktop, home, dock):
    _, page, _ = started
    download(panel, page, "/indir/yavas?bayt=1000000&saniye=2&boyut=gizli")
    wait_notice(desktop)
    assert (home.downloads / "yavas.bin").stat().st_size == 1000000
    rozet(panel, page, 1)  # a change the dock must see, after everything the download caused
    updates = updates_after(dock, 1)
    assert [u["properties"]["progress-visible"] for u in updates] == [False]


def test_the_update_package_download_shows_its_progress(panel, started, dock):
    _, page, _ = started
    # Signed by another key: the package downloads in full and is then refused, so nothing is
    # installed and the program keeps running.
    content = os.urandom(2_000_000)
    package = panel.add_package("yavas.deb", content=content, key="other")
    panel.set_response(panel.hosts["update"], "/paket/yavas.deb", body_bytes=content,
                       content_type="application/octet-stream", stream_seconds=3)
    entry = {"url": package["url"], "signature": package["signature"]}
    panel.set_response(panel.hosts["update"], "/guncelleme.json", body={
        "version": "2.6.0", "platforms": {"linux-x86_64-deb": entry, "linux-x86_64": entry}})

    began = time.monotonic()
    answer = panel.invoke(page, "guncelle", timeout=60)
    assert answer["ok"] is False, answer
    wait_for(lambda: dock.updates() and not dock.updates()[-1]["properties"]["progress-visible"],
             "the progress hidden")
    assert_rising_then_hidden(dock.updates(), time.monotonic() - began)
