"""The Windows program under Wine against the development panel: the update flow from the check to
the installer's start, with the failure texts of the Linux program, and later launches handing
their links to the running instance.

Runs as root inside a network and a mount namespace of its own (CTest starts it with `unshare`):
the development panel listens on this namespace's 127.0.0.1:443; /etc/hosts gains the panel's
names, and Debian's CA bundle, from which Wine builds its root store, gains the panel's throwaway
CA, for this run only. A Wine server of its own serves the run, so that Wine's sockets, which the
server opens, are in this network namespace too.
"""

import base64
import io
import json
import os
import queue
import re
import shutil
import socket
import ssl
import subprocess
import sys
import threading
import zipfile
from pathlib import Path
from urllib.parse import urlsplit

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPOSITORY / "tests" / "e2e"))
from harness.dev_panel import DevPanel  # noqa: E402
from harness.waiting import wait_for  # noqa: E402

PROGRAM = Path(os.environ.get("OSTRELKA_WINDOWS_PROGRAM", ""))
INSTALLER = Path(os.environ.get("OSTRELKA_TEST_INSTALLER", ""))
# The program's own version, from the build.
VERSION = os.environ.get("OSTRELKA_VERSION", "")
CA_BUNDLE = Path("/etc/ssl/certs/ca-certificates.crt")
PLATFORM = "windows-x86_64-nsis"
CHECK = "Güncelleme denetlenemedi: "
DOWNLOAD = "Güncelleme indirilemedi: "
INSTALL = "Güncelleme kurulamadı: "


def _mount_over(target: Path, content: bytes, work: Path):
    replacement = work / target.name
    replacement.write_bytes(content)
    subprocess.run(["mount", "--bind", str(replacement), str(target)], check=True)


def _wine_path(path: Path) -> str:
    return "Z:" + str(path).replace("/", "\\")


@pytest.fixture(scope="module")
def world(tmp_path_factory):
    if os.geteuid() != 0:
        pytest.fail("needs root, a network namespace and a mount namespace (CTest's command)")
    if not PROGRAM.is_file() or not INSTALLER.is_file() or not VERSION:
        pytest.fail("set OSTRELKA_WINDOWS_PROGRAM, OSTRELKA_TEST_INSTALLER and OSTRELKA_VERSION "
                    "(CTest does)")
    prefix = Path(os.environ.get("WINEPREFIX", ""))
    # A server still holding a new prefix's registry in memory has not written system.reg yet.
    if not (prefix / "system.reg").is_file() or not (prefix / "wineserver").is_file():
        pytest.fail(f"WINEPREFIX must be a Wine prefix made and saved (wineboot, then wineserver "
                    f"--wait), not {prefix!r}")
    work = tmp_path_factory.mktemp("windows")
    panel = DevPanel(work / "dev-panel")
    hosts = " ".join(panel.hosts.values())
    _mount_over(Path("/etc/hosts"), f"127.0.0.1 {hosts}\n".encode() + Path("/etc/hosts").read_bytes(),
                work)
    _mount_over(CA_BUNDLE, CA_BUNDLE.read_bytes() + b"\n" + panel.ca_path.read_bytes(), work)
    # Debian's Wine finds the prefix's server in the folder of the temporary folder that the file
    # "wineserver" in the prefix names: an empty one in its place makes this run start a server of
    # its own inside the namespaces, whatever server the prefix has outside.
    server_folder = Path(os.environ.get("TMPDIR", "/tmp")) / (prefix / "wineserver").read_text().strip()
    server_folder.mkdir(mode=0o700, exist_ok=True)
    own_server = work / "wine-server"
    own_server.mkdir(mode=0o700)
    subprocess.run(["mount", "--bind", str(own_server), str(server_folder)], check=True)
    environment = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    subprocess.run(["wineserver", "--persistent=120"], env=environment, check=True)
    yield panel, work, environment
    subprocess.run(["wineserver", "--kill"], env=environment)
    panel.stop()


class Program:
    """One run of ostrelka.exe under Wine: its console page's lines, and bridge calls on its input."""

    def __init__(self, environment, *arguments, record=None):
        env = dict(environment)
        if record is not None:
            env["OSTRELKA_TEST_INSTALLER_RECORD"] = _wine_path(record)
        self.process = subprocess.Popen(
            ["wine", str(PROGRAM), *arguments], env=env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(json.loads(line))

    def next_line(self, timeout=120):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError(f"no line from the program within {timeout} s") from None

    def call(self, command, arguments=None, timeout=180):
        line = command if arguments is None else f"{command} {json.dumps(arguments)}"
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()
        while True:
            line = self.next_line(timeout)
            if line.get("komut") == command:
                return line

    def close(self, timeout=60):
        if self.process.stdin and not self.process.stdin.closed:
            self.process.stdin.close()
        return self.process.wait(timeout)


@pytest.fixture
def panel(world):
    started, _, _ = world
    started.reset()
    return started


@pytest.fixture
def program(world):
    _, _, environment = world
    runs = []

    def start(*arguments, record=None):
        run = Program(environment, *arguments, record=record)
        runs.append(run)
        return run

    yield start
    for run in runs:
        if run.process.poll() is None:
            run.process.kill()
            run.process.wait()


OFFERS = iter(range(1_000_000))


def offer(panel, package, version="2.6.0", platform=PLATFORM, key="development",
          signed_version="2.6.0"):
    """Serves a package under a name of its own, signed for `signed_version` (none: a trusted
    comment without a version), and announces it on the update host as `version`."""
    comment = "timestamp:1767225600" + (f"\tversion:{signed_version}" if signed_version else "")
    added = panel.add_package(f"paket-{next(OFFERS)}", content=package, key=key,
                              trusted_comment=comment)
    panel.set_response(panel.hosts["update"], "/guncelleme.json", body={
        "version": version, "platforms": {platform: {"url": added["url"],
                                                     "signature": added["signature"]}}})
    return added


def zipped(entries):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            archive.writestr(name, content)
    return data.getvalue()


def recorded_command_line(record: Path, timeout=120):
    wait_for(lambda: record.exists() and record.read_text().endswith("\n"),
             "the test installer's record", timeout=timeout)
    return record.read_text().strip()


INSTALLER_FOLDER = r"C:\\users\\[^\\]+\\(AppData\\Local\\)?Temp\\Ostrelka-2\.6\.0-updater-[A-Za-z0-9]{6}"


@pytest.mark.parametrize("kind", ["nsis", "zip"])
def test_update_starts_the_installer_with_the_launch_arguments_and_ends(panel, program, world, kind):
    _, work, _ = world
    record = work / f"record-{kind}.txt"
    installer = INSTALLER.read_bytes()
    if kind == "nsis":
        offer(panel, installer)
        expected = INSTALLER_FOLDER + r"\\Ostrelka-2\.6\.0-installer\.exe"
    else:
        offer(panel, zipped([("notes.txt", b"release notes"), ("Ostrelka.EXE", b"MZ"),
                             ("setup.exe", installer)]))
        expected = INSTALLER_FOLDER + r"\\setup\.exe"
    run = program("ostrelka://gorevler", record=record)
    run.process.stdin.write(b"guncelle\n")
    run.process.stdin.flush()
    # The process ends with the handoff, without an answer.
    assert run.process.wait(180) == 0
    assert run.lines.empty()
    command_line = recorded_command_line(record)
    assert re.fullmatch(f'"?{expected}"? /P /UPDATE /R /ARGS "ostrelka://gorevler"', command_line,
                        re.IGNORECASE), command_line

    manifest, package = [r for r in panel.requests()
                         if r["path"] == "/guncelleme.json" or r["path"].startswith("/paket/")]
    assert manifest["headers"]["accept"] == "application/json"
    assert manifest["headers"]["user-agent"] == f"ostrelka-updater/{VERSION}"
    assert package["headers"]["accept"] == "application/octet-stream"


def test_an_msi_package_goes_to_msiexec_of_the_system_root(panel, world):
    _, work, environment = world
    record = work / "record-msi.txt"
    # Wine sets SYSTEMROOT itself; its msiexec gives way to the recording one for this run.
    msiexec = Path(environment["WINEPREFIX"]) / "drive_c" / "windows" / "system32" / "msiexec.exe"
    original = msiexec.read_bytes()
    shutil.copy(INSTALLER, msiexec)
    offer(panel, bytes.fromhex("D0CF11E0A1B11AE1") + b" an MSI package")
    overrides = environment["WINEDLLOVERRIDES"] + ";msiexec.exe=n"
    run = Program(dict(environment, WINEDLLOVERRIDES=overrides), "ostrelka://gorevler",
                  record=record)
    try:
        run.process.stdin.write(b"guncelle\n")
        run.process.stdin.flush()
        assert run.process.wait(180) == 0
        command_line = recorded_command_line(record)
    finally:
        if run.process.poll() is None:
            run.process.kill()
        msiexec.write_bytes(original)
    assert re.fullmatch(
        f'"?C:\\\\windows\\\\System32\\\\msiexec\\.exe"? /i '
        f'"{INSTALLER_FOLDER}\\\\Ostrelka-2\\.6\\.0-installer\\.msi" /passive /promptrestart '
        f'AUTOLAUNCHAPP=True LAUNCHAPPARGS="ostrelka://gorevler"', command_line,
        re.IGNORECASE), command_line


class Updating:
    """The one running program that the failure cases ask for an update."""

    def __init__(self, run, prefix: Path):
        self.run = run
        self._prefix = prefix
        # Kept only for an installer that has started; no failure leaves one.
        self.install_folders_before = self.install_folders()

    def install_folders(self):
        return set(self._prefix.glob("drive_c/users/*/**/Ostrelka-*-updater-*"))

    def answer(self):
        line = self.run.call("guncelle")
        assert self.install_folders() == self.install_folders_before
        return line

    def rejection(self):
        line = self.answer()
        assert line["ok"] is False, line
        return line["error"]


class TestUpdateFailures:
    """One running program answers a `guncelle` for each situation, as the Linux program does: the
    page hears the step that failed and why, no failure leaves an install folder, and the program
    runs on and ends normally after them all."""

    @pytest.fixture(scope="class")
    def updating(self, world):
        _, _, environment = world
        run = Program(environment)
        try:
            yield Updating(run, Path(environment["WINEPREFIX"]))
            assert run.close() == 0
        finally:
            if run.process.poll() is None:
                run.process.kill()
                run.process.wait()

    def test_nothing_announced(self, panel, updating):
        assert updating.answer() == {"komut": "guncelle", "ok": True, "value": False}

    def test_the_running_version_announced(self, panel, updating):
        panel.set_response(panel.hosts["update"], "/guncelleme.json",
                           body={"version": VERSION, "url": "https://x/", "signature": "x"})
        assert updating.answer()["value"] is False

    def test_no_package_for_this_platform(self, panel, updating):
        offer(panel, b"MZ", platform="darwin-aarch64")
        assert updating.rejection() == (
            CHECK + 'None of the fallback platforms `["windows-x86_64-nsis", "windows-x86_64"]` '
            'were found in the response `platforms` object')

    def test_a_package_not_found(self, panel, updating):
        package_path = urlsplit(offer(panel, INSTALLER.read_bytes())["url"]).path
        panel.set_response(panel.hosts["update"], package_path, status=404, body="yok",
                           content_type="text/plain")
        assert updating.rejection() == (DOWNLOAD + "Download request failed with status: 404 Not "
                                        "Found")

    def test_a_package_that_is_not_the_signed_one(self, panel, updating):
        package_path = urlsplit(offer(panel, INSTALLER.read_bytes())["url"]).path
        panel.set_response(panel.hosts["update"], package_path, body_bytes=b"MZ but another file",
                           content_type="application/octet-stream")
        assert updating.rejection() == DOWNLOAD + "The signature verification failed"

    def test_a_package_signed_with_another_key(self, panel, updating):
        offer(panel, INSTALLER.read_bytes(), key="other")
        assert updating.rejection() == (DOWNLOAD + "The signature was created with a different key "
                                        "than the one provided")

    # A correctly signed installer of another release, announced as a newer one: the version its
    # signature names decides, and one whose signature names none is refused.
    def test_a_package_signed_for_another_release(self, panel, updating):
        offer(panel, INSTALLER.read_bytes(), version="9.0.0", signed_version="2.4.0")
        assert updating.rejection() == (
            DOWNLOAD + "The update was signed for version 2.4.0 but the update endpoint announced "
            "version 9.0.0. The endpoint response may have been tampered with to force installing "
            "a different release.")

    def test_a_package_whose_signature_names_no_version(self, panel, updating):
        offer(panel, INSTALLER.read_bytes(), version="9.0.0", signed_version=None)
        assert updating.rejection() == (DOWNLOAD + "the package's signature names no version, so "
                                        "the package's own version is unknown")

    def test_an_installer_the_system_cannot_start(self, panel, updating):
        # The system's reason, and the program runs on.
        offer(panel, b"MZ, but no program")
        failure = updating.rejection()
        assert failure.startswith(INSTALL) and failure != INSTALL, failure

    def test_a_package_of_no_known_kind(self, panel, updating):
        offer(panel, b"PK\x01\x02 signed, but no known kind")
        assert updating.rejection() == INSTALL + "invalid updater binary format"

    def test_an_archive_without_an_installer(self, panel, updating):
        offer(panel, zipped([("readme.txt", b"nothing to install")]))
        assert updating.rejection() == (INSTALL + "binary for the current target not found in the "
                                        "archive")

    def test_an_archive_entry_outside_the_update_folder(self, panel, updating):
        offer(panel, zipped([("../evil.exe", b"MZ")]))
        assert updating.rejection() == (INSTALL + "the archive entry `../evil.exe` would be "
                                        "written outside the update folder")

    def test_a_dropped_connection_when_the_second_endpoint_has_no_manifest(self, panel, updating):
        # The first endpoint's failure is reported.
        panel.set_response(panel.hosts["update"], "/guncelleme.json", drop=True)
        panel.set_response(panel.hosts["website"], "/indir/guncelleme.json", status=404, body="yok",
                           content_type="text/plain")
        failure = updating.rejection()
        assert failure.startswith(CHECK) and "WinHTTP error" in failure, failure

    def test_the_second_endpoint_s_manifest_when_the_first_fails(self, panel, updating):
        update_host = panel.hosts["update"]
        panel.set_response(panel.hosts["website"], "/indir/guncelleme.json", status=200, body={
            "version": "2.6.0", "url": f"https://{update_host}/paket/yok", "signature": "x"})
        panel.set_response(update_host, "/guncelleme.json", status=500, body="hata",
                           content_type="text/plain")
        assert updating.rejection() == (DOWNLOAD + "Download request failed with status: 404 Not "
                                        "Found")

    def test_a_package_whose_connection_closes_before_all_its_bytes(self, panel, updating):
        package_path = urlsplit(offer(panel, INSTALLER.read_bytes())["url"]).path
        panel.set_response(panel.hosts["update"], package_path, body_bytes=INSTALLER.read_bytes(),
                           content_type="application/octet-stream", cut_after=1000)
        failure = updating.rejection()
        assert failure.startswith(DOWNLOAD) and failure != DOWNLOAD, failure

    # Redirects are followed over https only.
    def test_a_redirect_over_https_is_followed(self, panel, updating):
        website = panel.hosts["website"]
        panel.set_response(panel.hosts["update"], "/guncelleme.json", status=302, body="",
                           headers={"Location": f"https://{website}/indir/guncelleme.json"})
        panel.set_response(website, "/indir/guncelleme.json", status=204, body="")
        assert updating.answer()["value"] is False

    def test_a_redirect_to_http_is_refused(self, panel, updating):
        website = panel.hosts["website"]
        panel.set_response(panel.hosts["update"], "/guncelleme.json", status=302, body="",
                           headers={"Location": f"http://{website}/indir/guncelleme.json"})
        panel.set_response(website, "/indir/guncelleme.json", status=404, body="")
        assert updating.rejection() == (CHECK + f"a redirect to http://{website}/indir/"
                                        "guncelleme.json was refused: only https is followed")


def test_console_calls_go_through_the_bridge_table_as_the_start_page_s(program):
    run = program()
    assert run.call("magaza") == {"komut": "magaza", "ok": True, "value": False}
    assert run.call("surum") == {"komut": "surum", "ok": True, "value": VERSION}
    # Arguments after the name, read and checked as a page's are.
    assert run.call("rozet", {"sayi": 3}) == {"komut": "rozet", "ok": True, "value": None}
    assert run.call("rozet", {"sayi": -1}) == {
        "komut": "rozet", "ok": False, "error": "Eksik ya da geçersiz argüman: sayi"}
    assert run.call("yok") == {
        "komut": "yok", "ok": False, "error": "Bu komut bu sayfada kullanılamaz: yok"}
    assert run.close() == 0


def test_a_later_launch_hands_its_link_to_the_running_instance(program):
    first = program("ostrelka://mesajlar")
    assert first.call("hedef")["value"] == "https://panel.localhost/mesajlar"
    assert first.call("hedef")["value"] is None

    later = program("ostrelka://gorevler")
    assert later.process.wait(120) == 0
    # The main window comes forward, then the target reaches its page.
    assert first.next_line() == {"odak": True}
    line = first.next_line()
    while line == {"odak": True}:
        line = first.next_line()
    assert '"https://panel.localhost/gorevler"' in line["betik"] and "ostrelkaHedef" in line["betik"]

    # Without a link the main window still comes forward; nothing is delivered.
    bare = program()
    assert bare.process.wait(120) == 0
    assert first.next_line() == {"odak": True}
    assert first.call("hedef")["value"] is None

    # Once the instance has ended, the next launch is the first again.
    assert first.close() == 0
    again = program("ostrelka://takvim")
    assert again.call("hedef")["value"] == "https://panel.localhost/takvim"
    assert again.close() == 0


def probe(world, address, stall_ms, connect_ms=15000):
    _, _, environment = world
    done = subprocess.run(["wine", os.environ["OSTRELKA_HTTP_GET_PROBE"], address, str(connect_ms),
                           str(stall_ms)], env=environment, capture_output=True, timeout=300)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


class StallingServer:
    """HTTPS with the panel's certificate on another port: answers 200 with a length of 10 bytes,
    sends `sent` of them and then nothing, keeping the connection open."""

    def __init__(self, state: Path, sent: bytes):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(state / "server.pem", state / "server.key")
        self._listener = context.wrap_socket(socket.create_server(("127.0.0.1", 0)),
                                             server_side=True)
        self.port = self._listener.getsockname()[1]
        self._sent = sent
        self._connections = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            self._connections.append(connection)
            connection.recv(65536)
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + self._sent)

    def close(self):
        self._listener.close()
        for connection in self._connections:
            connection.close()


def test_the_client_gives_up_on_a_server_that_stops_sending_but_never_on_one_that_sends(panel, world):
    update_host = panel.hosts["update"]
    address = f"https://{update_host}/yavas.json"
    # No answer at all for longer than the limit.
    panel.set_response(update_host, "/yavas.json", body="{}", delay=20)
    outcome = probe(world, address, stall_ms=2000)
    assert "status" not in outcome and "timed out" in outcome["failure"], outcome
    # An answer whose body stops coming: the status had arrived.
    stalling = StallingServer(panel.state, b"abc")
    try:
        outcome = probe(world, f"https://{update_host}:{stalling.port}/", stall_ms=2000)
    finally:
        stalling.close()
    assert outcome["status"] == 200 and "timed out" in outcome["failure"], outcome
    # A body that keeps coming, for longer than the limit in all.
    panel.set_response(update_host, "/yavas.json", body="x" * 40, stream_seconds=6)
    assert probe(world, address, stall_ms=3000) == {"status": 200, "body": "x" * 40}
