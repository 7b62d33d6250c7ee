"""Downloads from panel pages land in the throwaway HOME's Downloads folder under the naming rule,
never over an existing file, each followed by one notification; activating it shows the file in
its folder. The notice is also shown and clicked on a real notification server, dunst."""

import json
import os
from urllib.parse import unquote, urlsplit

import pytest

from harness import FakeServices, wait_for

DONE_TITLE = "İndirme tamamlandı"


@pytest.fixture
def page(ostrelka, panel):
    ostrelka()
    return panel.wait_load(url=panel.panel_url("/panel"))


def serve(panel, path, content, file_name):
    panel.set_response(urlsplit(panel.panel_root).hostname, path, body_bytes=content,
                       content_type="application/octet-stream",
                       headers={"Content-Disposition": f'attachment; filename="{file_name}"'})


def download(panel, page, *paths):
    """Starts downloads of `paths` from the page together, as clicks on download links would."""
    script = "".join(
        f"{{ const a = document.createElement('a'); a.href = {json.dumps(path)}; a.download = '';"
        " document.body.append(a); a.click(); a.remove(); }" for path in paths)
    assert panel.run(page, script + " return null;")["ok"]


def saved_files(home, count):
    def complete():
        names = sorted(os.listdir(home.downloads))
        return names if len(names) == count else None
    return wait_for(complete, f"{count} files in Downloads")


def notices(desktop, count):
    def arrived():
        found = [n for n in desktop.notifications() if n["summary"] == DONE_TITLE]
        return found if len(found) >= count else None
    return [n["body"] for n in wait_for(arrived, f"{count} download notices")]


def test_repeated_downloads_are_numbered_and_announced(panel, page, home, desktop):
    content = b"%PDF-1.4\n" + bytes(range(256)) * 40
    serve(panel, "/indir/rapor", content, "rapor.pdf")
    for done in range(1, 4):
        download(panel, page, "/indir/rapor")
        notices(desktop, done)

    assert saved_files(home, 3) == ["rapor (1).pdf", "rapor (2).pdf", "rapor.pdf"]
    for name in ("rapor.pdf", "rapor (1).pdf", "rapor (2).pdf"):
        assert (home.downloads / name).read_bytes() == content, name
    assert notices(desktop, 3) == [
        "rapor.pdf İndirilenler klasörüne kaydedildi.",
        "rapor (1).pdf İndirilenler klasörüne kaydedildi.",
        "rapor (2).pdf İndirilenler klasörüne kaydedildi.",
    ]
    assert len(desktop.notifications()) == 3


def test_collisions_keep_the_last_extension_and_unsafe_characters_become_underscores(
        panel, page, home, desktop):
    (home.downloads / "arsiv.tar.gz").write_bytes(b"eski")
    serve(panel, "/indir/arsiv", b"yeni arsiv", "arsiv.tar.gz")
    serve(panel, "/indir/garip", b"garip ad", "a:b/c.txt")
    download(panel, page, "/indir/arsiv")
    notices(desktop, 1)
    download(panel, page, "/indir/garip")
    notices(desktop, 2)

    assert saved_files(home, 3) == ["a_b_c.txt", "arsiv.tar (1).gz", "arsiv.tar.gz"]
    assert (home.downloads / "arsiv.tar.gz").read_bytes() == b"eski"
    assert (home.downloads / "arsiv.tar (1).gz").read_bytes() == b"yeni arsiv"
    assert (home.downloads / "a_b_c.txt").read_bytes() == b"garip ad"


def test_two_downloads_of_one_name_started_together_land_in_two_files(panel, page, home, desktop):
    first, second = os.urandom(6 * 1024 * 1024), os.urandom(6 * 1024 * 1024)
    serve(panel, "/indir/bir", first, "ayni.bin")
    serve(panel, "/indir/iki", second, "ayni.bin")
    download(panel, page, "/indir/bir", "/indir/iki")
    notices(desktop, 2)

    assert saved_files(home, 2) == ["ayni (1).bin", "ayni.bin"]
    contents = {(home.downloads / name).read_bytes() for name in ("ayni.bin", "ayni (1).bin")}
    assert contents == {first, second}


def activate_notice(desktop):
    [notice] = wait_for(lambda: [n for n in desktop.notifications() if n["summary"] == DONE_TITLE],
                        "the download's notice")
    assert notice["actions"] == ["default", "Klasörde göster"]
    desktop.activate_notification(notice["id"])


def test_activating_the_notice_shows_the_file_selected_in_the_file_manager(
        panel, page, home, desktop, tmp_path):
    file_manager = FakeServices(desktop.bus_address, tmp_path / "file-manager", file_manager=True)
    try:
        serve(panel, "/indir/ozet", b"ozet", "rapor (özet).pdf")
        download(panel, page, "/indir/ozet")
        activate_notice(desktop)
        [shown] = wait_for(lambda: file_manager.records("show-items"), "ShowItems")
    finally:
        file_manager.stop()
    [uri] = shown["uris"]
    assert urlsplit(uri).scheme == "file"
    assert unquote(urlsplit(uri).path) == str(home.downloads / "rapor (özet).pdf")
    assert home.xdg_open_calls() == []


def test_on_a_real_notification_server_the_notice_shows_and_clicking_it_shows_the_file(
        ostrelka, panel, home, dunst, tmp_path):
    file_manager = FakeServices(dunst.bus_address, tmp_path / "file-manager", file_manager=True)
    try:
        ostrelka(environment={"DBUS_SESSION_BUS_ADDRESS": dunst.bus_address})
        page = panel.wait_load(url=panel.panel_url("/panel"))
        serve(panel, "/indir/ozet", b"ozet", "rapor (özet).pdf")
        download(panel, page, "/indir/ozet")
        dunst.wait_displayed(1)
        dunst.invoke_default_action()
        [shown] = wait_for(lambda: file_manager.records("show-items"), "ShowItems")
    finally:
        file_manager.stop()
    assert unquote(urlsplit(shown["uris"][0]).path) == str(home.downloads / "rapor (özet).pdf")
    # What the notice said: dunst's history holds it once it is dismissed.
    dunst.close_all()
    [notice] = dunst.history()
    assert (notice["summary"], notice["body"], notice["default_action_name"]) == (
        DONE_TITLE, "rapor (özet).pdf İndirilenler klasörüne kaydedildi.", "default")


def test_without_a_file_manager_the_notice_opens_the_folder(panel, page, home, desktop):
    serve(panel, "/indir/ozet", b"ozet", "ozet.txt")
    download(panel, page, "/indir/ozet")
    activate_notice(desktop)
    assert wait_for(home.xdg_open_calls, "xdg-open") == [[str(home.downloads)]]


# A download whose connection drops after its first megabyte of three; the engine tries it six
# times in all before it gives up.
CUT_SIZE, CUT_AFTER, ENGINE_TRIES = 3 * 1000 * 1000, 1000 * 1000, 6


def serve_cut(panel, path, content, file_name, cut_times=-1):
    panel.set_response(urlsplit(panel.panel_root).hostname, path, body_bytes=content,
                       content_type="application/octet-stream",
                       headers={"Content-Disposition": f'attachment; filename="{file_name}"'},
                       cut_after=CUT_AFTER, cut_times=cut_times)


def tries(panel, path, count):
    wait_for(lambda: len(panel.requests(path=path)) >= count, f"{count} requests of {path}",
             timeout=90)


def test_an_interrupted_download_leaves_nothing_and_the_next_gets_the_plain_name(
        panel, page, home, desktop):
    content = os.urandom(CUT_SIZE)
    serve_cut(panel, "/indir/kesik", content, "rapor.pdf")
    download(panel, page, "/indir/kesik")
    tries(panel, "/indir/kesik", ENGINE_TRIES)
    wait_for(lambda: not any(home.downloads.iterdir()),
             lambda: f"an empty Downloads, not {sorted(os.listdir(home.downloads))}")
    assert not [n for n in desktop.notifications() if n["summary"] == DONE_TITLE]

    serve(panel, "/indir/tam", content, "rapor.pdf")
    download(panel, page, "/indir/tam")
    notices(desktop, 1)
    assert saved_files(home, 1) == ["rapor.pdf"]
    assert (home.downloads / "rapor.pdf").read_bytes() == content


def test_a_download_that_succeeds_on_a_later_try_leaves_one_whole_file(panel, page, home, desktop):
    content = os.urandom(CUT_SIZE)
    serve_cut(panel, "/indir/ikinci", content, "tablo.xlsx", cut_times=2)
    download(panel, page, "/indir/ikinci")
    assert notices(desktop, 1) == ["tablo.xlsx İndirilenler klasörüne kaydedildi."]
    assert len(panel.requests(path="/indir/ikinci")) == 3
    assert saved_files(home, 1) == ["tablo.xlsx"]
    assert (home.downloads / "tablo.xlsx").read_bytes() == content


def test_a_download_under_way_when_the_program_ends_leaves_nothing(
        ostrelka, panel, home, x11, desktop):
    program = ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    download(panel, page, "/indir/yavas?saniye=60")
    wait_for(lambda: any(path.stat().st_size for path in home.downloads.iterdir()),
             "the first bytes of the download")
    assert program.close_all_windows(x11) == 0
    assert sorted(os.listdir(home.downloads)) == []
