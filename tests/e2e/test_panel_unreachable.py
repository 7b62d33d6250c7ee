"""A panel that cannot be reached gets the program's own view, which names the failure, offers a
retry and goes on to the panel by itself as soon as it answers."""

import re
import subprocess

from harness import DevTools, holds_for, wait_for
from harness.home import CA_NICKNAME

# Null until the view's own document is parsed: the page's address changes before its document.
VIEW_TEXT = ("(() => { const view = document.getElementById('erisilemiyor');"
             " if (!location.search.includes('sorun=FAILURE&') || document.readyState === 'loading'"
             " || !view) return null;"
             " return [view.hidden, view.querySelector('h1').textContent,"
             " document.getElementById('simdi-dene').textContent]; })()")
MOMENT = re.compile(r"ostrelka-trace (\S+) (\S+) (\S+)")


def start(ostrelka):
    devtools = DevTools()
    program = ostrelka(environment=dict(devtools.environment(), OSTRELKA_TRACE="1"))
    return program, devtools


def view_of(devtools, failure):
    """What the program's own view shows for `failure`: hidden?, heading, button."""
    return wait_for(lambda: devtools.evaluate(lambda url: f"sorun={failure}&" in url,
                                              VIEW_TEXT.replace("FAILURE", failure)),
                    "the view's document")


def seconds_from_failure_to_view(program):
    """From the last navigation to the panel to the load of the view that followed it."""
    navigated = None
    for moment in MOMENT.finditer(program.stderr()):
        when, what, address = float(moment[1]), moment[2], moment[3]
        if what == "navigation" and address.startswith("https://"):
            navigated = when
        elif what == "load-finished" and "sorun=" in address and navigated is not None:
            return when - navigated
    return None


def test_a_panel_that_is_down_gets_the_view_and_is_reached_when_it_is_back(ostrelka, panel):
    panel.refuse_connections(True)
    try:
        program, devtools = start(ostrelka)
        assert view_of(devtools, "baglanti") == [False, "Panele bağlanılamadı", "Tekrar dene"]
        assert wait_for(lambda: seconds_from_failure_to_view(program), "the view's load") < 5
    finally:
        panel.refuse_connections(False)
    # The view tries again after at most a few seconds now.
    page = panel.wait_load(url=panel.panel_url("/panel"), timeout=40)
    assert panel.invoke(page, "surum")["ok"]


def test_a_panel_in_maintenance_gets_the_view_and_is_reached_when_it_is_back(ostrelka, panel):
    panel.set_response(panel.hosts["panel"], "/panel", status=503, body="bakımda",
                       content_type="text/html; charset=utf-8")
    program, devtools = start(ostrelka)
    assert view_of(devtools, "sunucu") == [False, "Panel şu anda hizmet veremiyor", "Tekrar dene"]
    panel.reset()
    page = panel.wait_load(url=panel.panel_url("/panel"), timeout=40)
    assert panel.invoke(page, "surum")["ok"]
    assert program.running


def test_an_untrusted_certificate_gets_the_view_and_the_page_never_loads(ostrelka, panel, home):
    subprocess.run(["certutil", "-d", f"sql:{home.root / '.pki' / 'nssdb'}", "-D", "-n", CA_NICKNAME], check=True)
    _, devtools = start(ostrelka)
    assert view_of(devtools, "guvenlik") == [False, "Panelle güvenli bağlantı kurulamadı",
                                              "Tekrar dene"]
    holds_for(lambda: not panel.events(tur="yuklendi"), "the page loaded", seconds=5)  # two more tries
