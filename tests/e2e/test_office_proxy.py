"""The office's proxy, for the page and for the updater alike: the development panel sits in an
office network namespace that the program's own namespace reaches only through a real proxy
(Debian's squid, with and without Basic authentication). The proxy comes from the environment
variables, from GNOME's settings (GSettings' key-file back end in the HOME) or from a PAC file
those settings name, served on the program's loopback.

The engine never sends *.localhost names (the development hosts) to a proxy on its own, as any
Chromium; the environment and GNOME's ignore-hosts here say "<-loopback>", Chromium's way of
taking that rule away. A PAC file cannot, so there the panel comes the direct way and an intranet
page of the office shows the engine following the file."""

import os
import subprocess

import pytest

from harness import DevPanel, wait_for
from harness.office import (OFFICE_ADDRESS, DirectRoute, OfficeNetwork, StaticSite, Squid,
                            gnome_proxy_environment)
from harness.peers import start_or_skip

PROXY_USER, PROXY_PASSWORD = "ofis", "vekil-parolasi"
INTRANET = "intranet.ofis.test"
INTRANET_PORT = 8080
NEWER_VERSION = "2.6.0"
NO_PROXY_VARIABLES = {name: None for name in ("http_proxy", "https_proxy", "HTTP_PROXY",
                                               "HTTPS_PROXY", "no_proxy", "NO_PROXY",
                                               "all_proxy", "ALL_PROXY")}


@pytest.fixture(scope="module")
def office():
    names = ["panel.localhost", "guncelleme.localhost", "www.localhost", INTRANET]
    network = start_or_skip("an office network", lambda: OfficeNetwork(names))
    yield network
    network.remove()


@pytest.fixture(scope="module")
def network(office, desktop, tmp_path_factory):
    """The program runs at the desk."""
    office.desk.keep_display(desktop.display, tmp_path_factory.mktemp("x11-relay"))
    return office.desk


@pytest.fixture(scope="module")
def dev_panel(tmp_path_factory, office):
    started = DevPanel(tmp_path_factory.mktemp("dev-panel"), wrapper=office.office.wrapper)
    yield started
    started.stop()


@pytest.fixture
def proxy(office, tmp_path):
    started = start_or_skip("squid", lambda: Squid(office))
    yield started
    started.stop()


@pytest.fixture
def proxy_with_password(office, tmp_path):
    started = start_or_skip("squid", lambda: Squid(
        office, user=PROXY_USER, password=PROXY_PASSWORD))
    yield started
    started.stop()


def environment_proxy(proxy):
    return {**NO_PROXY_VARIABLES, "https_proxy": proxy.address, "http_proxy": proxy.address,
            "no_proxy": "<-loopback>"}


def gnome_manual_proxy(home, proxy_port):
    return {**NO_PROXY_VARIABLES, **gnome_proxy_environment(home.config, {
        "mode": "'manual'", "ignore-hosts": "['<-loopback>']",
        "https/host": f"'{OFFICE_ADDRESS}'", "https/port": str(proxy_port),
        "http/host": f"'{OFFICE_ADDRESS}'", "http/port": str(proxy_port)})}


def xdotool(x11, *arguments):
    subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=x11.display), check=True)


def answer_sign_in(program, x11, answered, user, password):
    """Waits for a sign-in dialog of the proxy that is not among the `answered` ones, types into
    it and answers it."""
    title = f"Giriş: {OFFICE_ADDRESS}"

    def new_dialog():
        found = [w for w in program.windows(x11) if w not in answered and x11.title(w) == title]
        return found[0] if found else None
    dialog = wait_for(new_dialog, lambda: f"the proxy's sign-in dialog; {program.windows(x11)}")
    x11.focus(dialog)
    xdotool(x11, "type", "--delay", "20", user)
    xdotool(x11, "key", "Tab")
    xdotool(x11, "type", "--delay", "20", password)
    xdotool(x11, "key", "Return")
    wait_for(lambda: dialog not in program.windows(x11), "the sign-in dialog to close")
    return dialog


def serve_newer_release(panel):
    # A real package of the newer version: the updater reads the version it carries.
    package = panel.add_package("ostrelka.deb", version=NEWER_VERSION)
    manifest = {"version": NEWER_VERSION, "platforms": {
        "linux-x86_64-deb": {"url": package["url"], "signature": package["signature"]},
        "linux-x86_64": {"url": package["url"], "signature": package["signature"]}}}
    panel.set_response(panel.hosts["update"], "/guncelleme.json", body=manifest)


def wait_tunnels(proxy, *hosts):
    """Waits until the proxy has logged a CONNECT to port 443 of each host (squid logs a tunnel
    once it has closed)."""
    wanted = {f"{host}:443" for host in hosts}
    wait_for(lambda: wanted <= set(proxy.tunnels()),
             lambda: f"CONNECTs to {sorted(wanted)}; the proxy saw {proxy.requests()}")


def test_the_environments_proxy_asks_once_and_the_updater_signs_in_with_the_same_password(
        ostrelka, panel, proxy_with_password, x11, home, tmp_path):
    program = ostrelka(environment={**environment_proxy(proxy_with_password),
                                    "TMPDIR": str(tmp_path)})
    answer_sign_in(program, x11, [], PROXY_USER, PROXY_PASSWORD)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    program.wait_windows(x11, 1)

    serve_newer_release(panel)
    # The package is handed to the desktop's installer, and the program ends.
    panel.run(page, 'invoke("guncelle", null); return "istendi";')
    assert program.wait_exit(timeout=60) == 0
    [call] = home.xdg_open_calls()
    assert call[0].endswith("Ostrelka-2.6.0-installer.deb")
    wait_tunnels(proxy_with_password, panel.hosts["panel"], panel.hosts["update"])
    assert PROXY_PASSWORD not in program.stderr()


def test_a_refused_proxy_password_asks_again(ostrelka, panel, proxy_with_password, x11):
    program = ostrelka(environment=environment_proxy(proxy_with_password))
    first = answer_sign_in(program, x11, [], PROXY_USER, "yanlis-parola")
    answer_sign_in(program, x11, [first], PROXY_USER, PROXY_PASSWORD)
    panel.wait_load(url=panel.panel_url("/panel"))
    program.wait_windows(x11, 1)
    assert program.close_all_windows(x11) == 0


def test_gnomes_proxy_settings_take_the_page_a_download_and_the_update_check_through_the_proxy(
        ostrelka, panel, proxy, x11, home):
    program = ostrelka(environment=gnome_manual_proxy(home, proxy.port))
    page = panel.wait_load(url=panel.panel_url("/panel"))
    assert panel.invoke(page, "guncelle") == {"ok": True, "value": False}

    content = "ofis belgesi".encode()
    panel.set_response(panel.hosts["panel"], "/indir/ofis", body_bytes=content,
                       content_type="application/octet-stream",
                       headers={"Content-Disposition": 'attachment; filename="ofis.txt"'})
    assert panel.run(page, "const a = document.createElement('a'); a.href = '/indir/ofis';"
                           " a.download = ''; document.body.append(a); a.click(); a.remove();"
                           " return null;")["ok"]
    saved = home.downloads / "ofis.txt"
    wait_for(lambda: saved.exists() and saved.read_bytes() == content, "the download")
    assert program.close_all_windows(x11) == 0
    wait_tunnels(proxy, panel.hosts["panel"], panel.hosts["update"])


@pytest.fixture
def pac_desktop(office, home, tmp_path):
    """GNOME's settings name a PAC file served on the desk's loopback; `.use(script)` writes it
    and answers the program's environment. The panel's names get the office's direct route."""
    class PacDesktop:
        def use(self, script):
            self.site = StaticSite(office.desk, tmp_path / "pac", {"proxy.pac": script})
            # GNOME's default exceptions also name localhost, which the proxy library of newer
            # releases matches against every *.localhost name, the development panel's among them.
            return {**NO_PROXY_VARIABLES, **gnome_proxy_environment(home.config, {
                "mode": "'auto'", "autoconfig-url": f"'{self.site.url('proxy.pac')}'",
                "ignore-hosts": "['127.0.0.0/8', '::1']"})}

    desktop = PacDesktop()
    route = DirectRoute(office, tmp_path / "direct")
    yield desktop
    route.stop()
    if hasattr(desktop, "site"):
        desktop.site.stop()


def pac_script(routes):
    """A PAC file sending each host of `routes` to its proxy port and everything else direct."""
    lines = [f'  if (host == "{host}") return "PROXY {OFFICE_ADDRESS}:{port}";'
             for host, port in routes.items()]
    return "function FindProxyForURL(url, host) {\n" + "\n".join(lines) + '\n  return "DIRECT";\n}\n'


def test_a_pac_file_named_by_gnome_routes_the_update_check_and_an_intranet_page(
        ostrelka, panel, office, proxy, pac_desktop, x11, tmp_path):
    intranet = StaticSite(office.office, tmp_path / "intranet",
                          {"index.html": "<title>Ofis içi</title>ofis içi"},
                          host=INTRANET, port=INTRANET_PORT)
    try:
        environment = pac_desktop.use(pac_script({panel.hosts["update"]: proxy.port,
                                                  INTRANET: proxy.port}))
        program = ostrelka(environment=environment)
        page = panel.wait_load(url=panel.panel_url("/panel"))
        assert panel.invoke(page, "guncelle") == {"ok": True, "value": False}
        wait_tunnels(proxy, panel.hosts["update"])

        panel.run(page, f"location.assign('{intranet.url('index.html')}'); return 1")
        wait_for(lambda: ("GET", intranet.url("index.html")) in proxy.requests(),
                 lambda: f"the intranet page through the proxy; it saw {proxy.requests()}")
        assert program.close_all_windows(x11) == 0
        # The panel came the direct way, as the file says for every other host.
        assert set(proxy.tunnels()) == {f"{panel.hosts['update']}:443"}
    finally:
        intranet.stop()


def test_a_proxy_that_refuses_the_updaters_sign_in_fails_the_check_at_once(
        ostrelka, panel, office, pac_desktop, tmp_path):
    # Nothing in this run signed in to the proxy of the update endpoints (the update host, then the
    # website): the check fails with its step named instead of waiting.
    guarded = start_or_skip("squid", lambda: Squid(
        office, user=PROXY_USER, password=PROXY_PASSWORD, port=8889))
    try:
        ostrelka(environment=pac_desktop.use(pac_script({panel.hosts["update"]: guarded.port,
                                                         panel.hosts["website"]: guarded.port})))
        page = panel.wait_load(url=panel.panel_url("/panel"))
        answer = panel.invoke(page, "guncelle")
        assert answer["ok"] is False, (answer, "the proxy saw", guarded.requests())
        failure = answer["error"]
        assert failure.startswith("Güncelleme denetlenemedi: "), failure
        assert "407" in failure, failure
        wait_tunnels(guarded, panel.hosts["update"], panel.hosts["website"])
    finally:
        guarded.stop()
