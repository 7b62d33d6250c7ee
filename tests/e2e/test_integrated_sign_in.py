"""Integrated sign-in: with a Kerberos ticket from a realm made for the test (Debian's KDC, `kinit`),
a page on the panel host that asks for Negotiate gets the user signed in with no dialog, and another
host asking the same gets no token and no question. The Negotiate server is Python with
python3-gssapi, on a port of its own beside the development panel."""

import pytest

from harness import wait_for
from harness.kerberos import REALM, USER, KerberosRealm
from harness.peers import start_or_skip

OTHER_HOST = "baska.localhost"


@pytest.fixture(scope="module")
def realm(dev_panel, tmp_path_factory):
    hosts = [dev_panel.hosts["panel"], OTHER_HOST]
    started = start_or_skip("a Kerberos realm",
                            lambda: KerberosRealm(tmp_path_factory.mktemp("kerberos"), hosts))
    try:
        start_or_skip("the Negotiate server", started.start_negotiate_server)
        yield started
    finally:
        started.stop()


def test_the_panel_host_signs_in_with_the_ticket_and_another_host_gets_nothing(
        ostrelka, panel, realm, x11):
    program = ostrelka(environment=realm.client_environment())
    page = panel.wait_load(url=panel.panel_url("/panel"))
    [window] = program.wait_windows(x11, 1)
    panel_host_page = f"http://{panel.hosts['panel']}:{realm.port}/giris"
    # The other host's 401 page moves on to the panel host's: once that one is answered, the
    # engine has finished with the other host (a dialog there would hold the move back).
    realm.then_send_to(panel_host_page)
    panel.run(page, f"location.assign('http://{OTHER_HOST}:{realm.port}/giris'); return 1")

    def signed_in():
        return [r for r in realm.requests()
                if r["host"].startswith(panel.hosts["panel"] + ":") and r.get("principal")]
    entries = wait_for(signed_in, "the panel host's sign-in")
    assert {entry["principal"] for entry in entries} == {f"{USER}@{REALM}"}
    other = [r for r in realm.requests() if r["host"].startswith(OTHER_HOST + ":")]
    assert other and all(r["scheme"] is None for r in other), other
    assert program.windows(x11) == [window], "no sign-in dialog"
    assert program.close_all_windows(x11) == 0

