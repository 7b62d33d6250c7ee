"""Self-update from a panel page: the `guncelle` command against the development panel's update
host, with packages signed by the real minisign, a recording xdg-open, and on a private system bus
either the real PackageKit and polkit, installing a small package of the tests' own as root and as
an ordinary user, or a PackageKit stand-in for what the real one cannot be made to do (a transaction
held open, a dpkg that fails)."""

import hashlib
import os
import re
import signal
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from urllib.parse import urlsplit

import pytest

from harness import program_version, qt_version, wait_for
from harness.page_input import click_element
from harness.ordinary_user import OrdinaryUser
from harness.package_kit import (INSTALL_UNTRUSTED, RealPackageKit, build_package,
                                 installed_version, remove_package)
from harness.peers import start_or_skip
from harness.system_bus import SystemBus

CURRENT_VERSION = program_version()
# A release after the running one and one before it, whatever the running one is.
_MAJOR, _MINOR, _ = (int(part) for part in CURRENT_VERSION.split("."))
NEWER_VERSION = f"{_MAJOR}.{_MINOR + 1}.0"
OLDER_VERSION = f"{_MAJOR}.{_MINOR - 1}.0" if _MINOR else f"{_MAJOR - 1}.0.0"
# What the real PackageKit installs: a package of the tests' own, not the program.
TEST_PACKAGE = "ostrelka-e2e-paket"


def platform_keys():
    """The keys the program looks for, most specific first; the build records its installer kind
    and, for a Debian package, the release it is made for."""
    kind = os.environ.get("OSTRELKA_INSTALLER_KIND", "deb")
    release = os.environ.get("OSTRELKA_TARGET_RELEASE", "")
    if kind == "unknown":
        return ["linux-x86_64"]
    return ([f"linux-x86_64-deb-{release}"] if release else []) + ["linux-x86_64-deb", "linux-x86_64"]


@pytest.fixture
def deb_package(tmp_path):
    """A small real Debian package of the newer version, built with dpkg-deb; the stand-in only
    reads it."""
    return build_package(tmp_path / "paket", "ostrelka", NEWER_VERSION, tmp_path / "ostrelka.deb")


@pytest.fixture
def test_package(tmp_path):
    """The tests' own small package for the real PackageKit; it is not on the machine before the
    test, nor after."""
    def remove():
        if installed_version(TEST_PACKAGE) is not None:
            remove_package(TEST_PACKAGE)

    remove()
    yield build_package(tmp_path / "test-package", TEST_PACKAGE, NEWER_VERSION,
                        tmp_path / "test-package.deb")
    remove()


@pytest.fixture
def temp_folder(tmp_path):
    folder = tmp_path / "tmp"
    folder.mkdir()
    return folder


@pytest.fixture
def system_bus(tmp_path):
    bus = SystemBus(tmp_path / "system-bus")
    yield bus
    bus.stop()


@pytest.fixture
def package_kit(system_bus):
    return system_bus.start_package_kit()


def start_on_page(ostrelka, panel, temp_folder, *arguments, system_bus=None, path="/panel",
                  user=None):
    """Starts the program, on a private system bus when given one, as `user` when given one;
    answers the page's load event with the run under "program"."""
    environment = {"TMPDIR": str(temp_folder)}
    if system_bus is not None:
        environment["DBUS_SYSTEM_BUS_ADDRESS"] = system_bus.address
    if user is not None:
        # The desktop's session bus is root's, and the web engine's sandbox can run.
        environment.update(DBUS_SESSION_BUS_ADDRESS=None, QTWEBENGINE_DISABLE_SANDBOX=None)
    program = ostrelka(*arguments, environment=environment, user=user)
    page = panel.wait_load(url=panel.panel_url(path))
    page["program"] = program
    return page


@pytest.fixture
def panel_page(ostrelka, panel, temp_folder):
    return start_on_page(ostrelka, panel, temp_folder)


@pytest.fixture
def leftover_programs(home):
    """Ends, after the test, the programs that were started with this HOME by something other than
    the test (a restart after an update); answers a function that lists them as (pid, arguments)."""
    def programs():
        found = []
        for entry in Path("/proc").iterdir():
            try:
                if not os.readlink(entry / "exe").endswith("/ostrelka-shell"):
                    continue
                if f"HOME={home.root}".encode() not in (entry / "environ").read_bytes().split(b"\0"):
                    continue
                arguments = (entry / "cmdline").read_bytes().split(b"\0")[:-1]
            except (OSError, ValueError):
                continue
            found.append((int(entry.name), [argument.decode() for argument in arguments]))
        return found

    yield programs
    for pid, _ in programs():
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def serve_manifest(panel, manifest):
    panel.set_response(panel.hosts["update"], "/guncelleme.json", body=manifest)


def manifest_for(package, platform="linux-x86_64", version=NEWER_VERSION):
    return {"version": version, "notes": "Yenilikler",
            "platforms": {platform: {"url": package["url"], "signature": package["signature"]}}}


def rejection(answer):
    assert answer["ok"] is False, answer
    return answer["error"]


def test_an_equal_version_answers_false(panel, panel_page):
    serve_manifest(panel, {"version": CURRENT_VERSION, "platforms": {}})
    assert panel.invoke(panel_page, "guncelle") == {"ok": True, "value": False}


def test_no_content_answers_false_without_asking_the_website(panel, panel_page):
    panel.set_response(panel.hosts["update"], "/guncelleme.json", status=204)
    assert panel.invoke(panel_page, "guncelle", {"yok sayilir": 1}) == {"ok": True, "value": False}
    asked = [entry["host"] for entry in panel.requests() if "guncelleme.json" in entry["path"]]
    assert asked == [panel.hosts["update"]]


def test_a_newer_version_without_this_platform_names_the_keys_tried(panel, panel_page):
    package = panel.add_package("paket.deb", version=NEWER_VERSION)
    serve_manifest(panel, manifest_for(package, platform="darwin-aarch64"))
    keys = ", ".join(f'"{key}"' for key in platform_keys())
    assert rejection(panel.invoke(panel_page, "guncelle")) == (
        f"Güncelleme denetlenemedi: None of the fallback platforms `[{keys}]` were found in the "
        "response `platforms` object")


def test_a_tampered_package_is_refused_and_nothing_is_written(panel, panel_page, deb_package,
                                                              temp_folder, home):
    package = panel.add_package("paket.deb", content=deb_package)
    tampered = bytearray(deb_package)
    tampered[-1] ^= 0x01
    panel.set_response(panel.hosts["update"], "/paket/paket.deb", body_bytes=bytes(tampered),
                       content_type="application/octet-stream")
    serve_manifest(panel, manifest_for(package))

    assert rejection(panel.invoke(panel_page, "guncelle")) == (
        "Güncelleme indirilemedi: The signature verification failed")
    assert list(temp_folder.iterdir()) == []
    assert home.xdg_open_calls() == []
    assert panel_page["program"].running


def test_a_correctly_signed_older_package_announced_as_newer_is_refused_and_nothing_installed(
        ostrelka, panel, temp_folder, home, system_bus, package_kit, tmp_path):
    # Signed with the right key, but its signature names no version: only the package itself
    # tells that it is 2.4.0.
    older = build_package(tmp_path / "eski", "ostrelka", OLDER_VERSION, tmp_path / "eski.deb")
    serve_manifest(panel, manifest_for(panel.add_package("eski.deb", content=older),
                                       platform=platform_keys()[0], version="9.0.0"))
    page = start_on_page(ostrelka, panel, temp_folder, system_bus=system_bus)

    assert rejection(panel.invoke(page, "guncelle", timeout=60)) == (
        "Güncelleme indirilemedi: the package carries version 2.4.0, not the announced 9.0.0")
    assert package_kit.calls("InstallFiles") == []
    assert home.xdg_open_calls() == []
    assert list(temp_folder.iterdir()) == []
    assert page["program"].running


def test_a_manifest_of_more_than_one_mebibyte_is_refused(panel, panel_page):
    serve_manifest(panel, {"version": NEWER_VERSION, "notes": "n" * (1 << 20), "platforms": {}})
    assert rejection(panel.invoke(panel_page, "guncelle")) == (
        "Güncelleme denetlenemedi: the answer is larger than 1048576 bytes")


def test_servers_that_never_answer_cost_an_update_its_time_limits_and_never_hold_windows_back(
        panel, panel_page):
    panel.hang("update", "website")
    asked = time.monotonic()
    # Eight updates at once, each waiting on both update endpoints; each answer keeps its time.
    started = panel.run(panel_page, "window.yanitlar = []; for (let i = 0; i < 8; i++)"
                                    " invoke('guncelle', null).then("
                                    "  yanit => yanitlar.push([Date.now(), yanit]));"
                                    " return Date.now();")["value"]
    since = panel.events()[-1]["seq"]
    assert panel.invoke(panel_page, "pencere", {"url": panel.panel_url("/takvim")}) == {
        "ok": True, "value": None}
    panel.wait_load(since=since, url=panel.panel_url("/takvim"))
    assert time.monotonic() - asked < 10, "the window opened while the updates waited"

    def all_answers():
        answers = panel.run(panel_page, "return yanitlar;")["value"]
        return answers if len(answers) == 8 else None
    for answered, answer in wait_for(all_answers, "eight answers", timeout=90):
        assert rejection(answer).startswith("Güncelleme denetlenemedi: Timeout was reached")
        assert (answered - started) / 1000 < 50


def serve_newer_package(panel, deb_package):
    package = panel.add_package("paket.deb", content=deb_package,
                                trusted_comment=f"timestamp:1767225600\tversion:{NEWER_VERSION}")
    manifest = manifest_for(package, platform=platform_keys()[0], version=f"v{NEWER_VERSION}")
    # Another release's package listed beside this one's is never taken: its address answers 404.
    manifest["platforms"]["linux-x86_64-deb-debian99"] = {
        "url": panel.url("update", "/paket/baska-surum.deb"), "signature": "yok"}
    serve_manifest(panel, manifest)
    return package


def test_the_package_goes_to_its_file_as_it_arrives_and_a_refused_one_is_removed(
        panel, panel_page, deb_package, temp_folder):
    package = serve_newer_package(panel, deb_package)
    tampered = deb_package[:-1] + bytes([deb_package[-1] ^ 1])
    panel.set_response(panel.hosts["update"], urlsplit(package["url"]).path, body_bytes=tampered,
                       content_type="application/octet-stream", stream_seconds=3, hide_length=True)
    panel.run(panel_page, "window.yanit = null; invoke('guncelle', null).then(v => yanit = v);"
                          " return 1;")

    def part_of_it_written():
        written = list(temp_folder.glob("Ostrelka-2.6.0-updater-*/Ostrelka-2.6.0-download"))
        return written and 0 < written[0].stat().st_size < len(deb_package)
    wait_for(part_of_it_written, "part of the package in its file while the rest is on its way")
    answer = wait_for(lambda: panel.run(panel_page, "return yanit;")["value"], "the answer")
    assert rejection(answer) == "Güncelleme indirilemedi: The signature verification failed"
    assert list(temp_folder.iterdir()) == []


def test_a_package_announced_beyond_one_gibibyte_is_refused_before_it_comes(
        panel, panel_page, deb_package, temp_folder):
    package = serve_newer_package(panel, deb_package)
    panel.set_response(panel.hosts["update"], urlsplit(package["url"]).path, body_bytes=deb_package,
                       content_type="application/octet-stream", stream_seconds=1, hide_length=True,
                       headers={"Content-Length": str(2 << 30)})
    assert rejection(panel.invoke(panel_page, "guncelle")) == (
        "Güncelleme indirilemedi: the answer is larger than 1073741824 bytes")
    assert list(temp_folder.iterdir()) == []


def the_written_installer(temp_folder):
    folders = list(temp_folder.iterdir())
    assert len(folders) == 1
    assert re.fullmatch(r"Ostrelka-2\.6\.0-updater-[A-Za-z0-9]{6}", folders[0].name)
    return folders[0] / "Ostrelka-2.6.0-installer.deb"


@pytest.mark.parametrize("bus", ["no system bus", "no PackageKit on it"])
def test_without_packagekit_the_package_goes_to_the_default_handler_and_the_program_ends(
        ostrelka, panel, deb_package, temp_folder, home, tmp_path, bus):
    system_bus = SystemBus(tmp_path / "system-bus") if bus == "no PackageKit on it" else None
    try:
        page = start_on_page(ostrelka, panel, temp_folder, system_bus=system_bus)
        serve_newer_package(panel, deb_package)

        # The promise never settles: the program ends once the installer has the package.
        panel.run(page, 'invoke("guncelle", null); return "istendi";')
        assert page["program"].wait_exit(timeout=60) == 0
    finally:
        if system_bus is not None:
            system_bus.stop()

    installer = the_written_installer(temp_folder)
    assert installer.read_bytes() == deb_package
    assert home.xdg_open_calls() == [[str(installer)]]
    assert not home.placement_file.exists(), "this exit does not save window placement"


def test_packagekit_installs_the_package_and_the_program_starts_again_with_its_arguments(
        ostrelka, binary, panel, deb_package, temp_folder, home, system_bus, package_kit,
        leftover_programs):
    page = start_on_page(ostrelka, panel, temp_folder, "ostrelka://gorevler",
                         system_bus=system_bus, path="/gorevler")
    serve_newer_package(panel, deb_package)
    since = panel.events()[-1]["seq"]

    # The promise never settles: the program ends for its restart.
    panel.run(page, 'invoke("guncelle", null); return "istendi";')
    assert page["program"].wait_exit(timeout=60) == 0

    [hints] = package_kit.calls("SetHints")
    assert "interactive=true" in hints["hints"], "the desktop's agent may ask for authentication"
    [install] = package_kit.calls("InstallFiles")
    [installer] = install["paths"]
    assert re.fullmatch(re.escape(str(temp_folder)) +
                        r"/Ostrelka-2\.6\.0-updater-[A-Za-z0-9]{6}/Ostrelka-2\.6\.0-installer\.deb",
                        installer), installer
    assert install["sha256"] == [hashlib.sha256(deb_package).hexdigest()]
    assert list(temp_folder.iterdir()) == [], "the installed package is removed"
    assert install["flags"] == 0, "not only trusted: no distribution key signs our package"
    assert home.xdg_open_calls() == []
    assert home.placement_file.exists(), "the restart is an orderly exit"

    # The new version: the same program, the same arguments, the one instance again.
    [(_, arguments)] = wait_for(leftover_programs, "the restarted program")
    assert arguments == [str(binary), "ostrelka://gorevler"]
    again = panel.wait_event(since=since, timeout=60, tur="yuklendi", cerceve=False,
                             path="/gorevler")
    assert panel.invoke(again, "surum") == {"ok": True, "value": CURRENT_VERSION}


# A form with unsaved work: the page asks before it is left once something has been typed.
GUARDED_DRAFT = """
    const field = document.createElement('textarea');
    field.id = 'taslak';
    document.body.prepend(field);
    addEventListener('beforeunload', event => {
        if (field.value) { event.preventDefault(); event.returnValue = 'taslak'; }
    });
    return true;"""


def draft(panel, page):
    return panel.run(page, "return document.getElementById('taslak').value;")["value"]


QT_VERSION = qt_version()
# Open on Qt 6.8: after the user stays, the page's next script is not run in about half the runs
# (the page had just answered surum); the cause is not found yet.
STAY_STALLS = pytest.mark.xfail(QT_VERSION >= (6, 8), strict=False,
                                reason="Qt 6.8: the page's next script after staying is not always run")


@pytest.mark.parametrize("choice", [pytest.param("stay", marks=STAY_STALLS), "leave"])
def test_the_restart_after_an_installed_update_asks_a_page_with_unsaved_work_first(
        ostrelka, binary, panel, deb_package, temp_folder, system_bus, package_kit,
        leftover_programs, x11, choice):
    page = start_on_page(ostrelka, panel, temp_folder, system_bus=system_bus)
    program = page["program"]
    [window] = program.wait_windows(x11, 1)
    assert panel.run(page, GUARDED_DRAFT)["value"] is True
    click_element(panel, x11, window, page, "#taslak")
    x11.press(window, *"taslak")
    wait_for(lambda: draft(panel, page) == "taslak", "the typed draft")
    serve_newer_package(panel, deb_package)

    def ask_for_the_update():
        panel.run(page, "window.yanit = null; invoke('guncelle', null).then(v => yanit = v);"
                        " return 1;")
        [question] = [w for w in program.wait_windows(x11, 2, timeout=60) if w != window]
        return question

    question = ask_for_the_update()
    assert len(package_kit.calls("InstallFiles")) == 1, "the package is installed before it asks"

    if choice == "stay":
        installed = "Güncelleme kuruldu; yeni sürüm program yeniden başlatıldığında açılacak."
        x11.press(question, "Return")  # "Kal", the default
        assert program.wait_windows(x11, 1) == [window]
        answer = wait_for(lambda: panel.run(page, "return yanit;")["value"], "the answer")
        assert rejection(answer) == installed
        assert draft(panel, page) == "taslak"
        assert panel.invoke(page, "surum") == {"ok": True, "value": CURRENT_VERSION}
        assert [pid for pid, _ in leftover_programs()] == [program.pid], "nothing else started"
        # Asked again, the program asks for the restart again, and installs nothing anew.
        x11.press(ask_for_the_update(), "Return")
        assert rejection(wait_for(lambda: panel.run(page, "return yanit;")["value"],
                                  "the second answer")) == installed
        assert len(package_kit.calls("InstallFiles")) == 1
        # The old version runs on until the user quits; quitting then starts nothing.
        x11.close(window)
        x11.press(next(w for w in program.wait_windows(x11, 2) if w != window), "alt+a")
        assert program.wait_exit() == 0
        assert leftover_programs() == []
    else:
        x11.press(question, "alt+a")  # "&Ayrıl"
        assert program.wait_exit(timeout=60) == 0
        [(_, arguments)] = wait_for(leftover_programs, "the restarted program")
        assert arguments == [str(binary)]


@pytest.mark.parametrize("ending, reason", [
    ({"exit": 2, "error": [48, "Failed to obtain authentication."]},
     "Failed to obtain authentication."),
    ({"exit": 2, "error": [29, "E: Sub-process /usr/bin/dpkg returned an error code (1)"]},
     "E: Sub-process /usr/bin/dpkg returned an error code (1)"),
    ({"exit": 3}, "the installation was cancelled"),
], ids=["authentication cancelled", "dpkg failed", "transaction cancelled"])
def test_a_failed_installation_rejects_and_the_program_goes_on(
        ostrelka, panel, deb_package, temp_folder, home, system_bus, package_kit, ending, reason):
    package_kit.will_end(ending)
    page = start_on_page(ostrelka, panel, temp_folder, system_bus=system_bus)
    serve_newer_package(panel, deb_package)

    assert rejection(panel.invoke(page, "guncelle", timeout=60)) == (
        "Güncelleme kurulamadı: " + reason)
    assert page["program"].running
    assert home.xdg_open_calls() == []
    assert list(temp_folder.iterdir()) == [], "the refused package is removed"
    # Nothing holds the next try back.
    assert rejection(panel.invoke(page, "guncelle", timeout=60)) == (
        "Güncelleme kurulamadı: " + reason)
    assert len(package_kit.calls("InstallFiles")) == 2


def test_a_second_update_while_one_installs_is_refused(
        ostrelka, panel, deb_package, temp_folder, system_bus, package_kit):
    package_kit.will_end({"exit": 2, "error": [29, "kurulum durdu"]}, hold=True)
    page = start_on_page(ostrelka, panel, temp_folder, system_bus=system_bus)
    serve_newer_package(panel, deb_package)

    with ThreadPoolExecutor(1) as background:
        first = background.submit(panel.invoke, page, "guncelle", None, 60)
        wait_for(lambda: package_kit.calls("InstallFiles"), "the first installation")
        assert rejection(panel.invoke(page, "guncelle")) == (
            "Bir güncelleme şu anda kuruluyor; ikinci bir kurulum başlatılmadı.")
        package_kit.release()
        assert rejection(first.result()) == "Güncelleme kurulamadı: kurulum durdu"
    assert len(package_kit.calls("CreateTransaction")) == 1


@pytest.fixture
def ordinary_user(home, temp_folder, tmp_path):
    """An ordinary user who owns the test's HOME and temporary folder; the program runs as it."""
    user = start_or_skip("an ordinary user", lambda: OrdinaryUser("ostrelka-e2e-guncelle"))
    user.own(home.root, temp_folder)
    user.let_through(tmp_path.parent, tmp_path)
    yield user.account
    user.remove()


def real_package_kit(tmp_path, grants=()):
    return start_or_skip("PackageKit with polkit",
                         lambda: RealPackageKit(tmp_path / "package-kit", grants))


def uid_of(pid):
    return Path(f"/proc/{pid}").stat().st_uid


@pytest.mark.parametrize("who", ["root", "ordinary user"])
def test_the_real_packagekit_installs_the_package_and_the_program_starts_again(
        request, ostrelka, binary, panel, test_package, temp_folder, tmp_path, leftover_programs,
        who):
    user = request.getfixturevalue("ordinary_user") if who == "ordinary user" else None
    # For the user, polkit answers yes as it would once an administrator typed the password into
    # the desktop's agent; root needs nobody's word.
    package_kit = real_package_kit(tmp_path, [(user.pw_name, INSTALL_UNTRUSTED)] if user else [])
    try:
        page = start_on_page(ostrelka, panel, temp_folder, "ostrelka://gorevler",
                             system_bus=package_kit, path="/gorevler", user=user)
        serve_newer_package(panel, test_package)
        since = panel.events()[-1]["seq"]

        # The promise never settles: the program ends for its restart.
        panel.run(page, 'invoke("guncelle", null); return "istendi";')
        assert page["program"].wait_exit(timeout=120) == 0
        assert installed_version(TEST_PACKAGE) == NEWER_VERSION

        [(restarted, arguments)] = wait_for(leftover_programs, "the restarted program")
        assert arguments == [str(binary), "ostrelka://gorevler"]
        assert uid_of(restarted) == (user.pw_uid if user else 0)
        again = panel.wait_event(since=since, timeout=60, tur="yuklendi", cerceve=False,
                                 path="/gorevler")
        assert panel.invoke(again, "surum") == {"ok": True, "value": CURRENT_VERSION}
    finally:
        package_kit.stop()


def test_an_ordinary_user_whom_polkit_does_not_authorize_gets_packagekits_refusal(
        ostrelka, panel, test_package, temp_folder, tmp_path, ordinary_user):
    package_kit = real_package_kit(tmp_path)
    try:
        page = start_on_page(ostrelka, panel, temp_folder, system_bus=package_kit,
                             user=ordinary_user)
        serve_newer_package(panel, test_package)

        # No agent runs to ask for a password: polkit says no, and PackageKit ends the
        # transaction with not-authorized and this text.
        assert rejection(panel.invoke(page, "guncelle", timeout=120)) == (
            "Güncelleme kurulamadı: Failed to obtain authentication.")
        assert installed_version(TEST_PACKAGE) is None
        assert page["program"].running
    finally:
        package_kit.stop()
