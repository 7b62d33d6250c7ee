"""Links that arrive while the start page waits offline: the start page receives them after the
delivery wait and opens the newest one when the network returns. Runs in a network namespace with
only loopback, where the web engine reports itself offline."""

import re

from harness import wait_for

OFFLINE = True
# In the program's trace: the start page has asked for a target (none yet), and a script the
# program ran in the main window's page, the delivery of a target.
ASKED = re.compile(r"^ostrelka-trace \S+ bridge-answer hedef$", re.M)
DELIVERY = re.compile(r"^ostrelka-trace \S+ script main$", re.M)


def test_start_page_keeps_only_the_newest_link_for_when_the_network_returns(
        ostrelka, panel, network, x11):
    program = ostrelka(environment={"OSTRELKA_TRACE": "1"})
    [window] = program.wait_windows(x11, 1)
    # Links that came sooner would be the start page's own answer, not a delivery.
    wait_for(lambda: ASKED.search(program.stderr()), "the start page's question for a target")

    # Two links within the delivery wait: the second replaces the first before either is handed over.
    for link in ("ostrelka://gorevler", "ostrelka://mesajlar#son"):
        assert ostrelka(link).wait_exit() == 0
    wait_for(lambda: DELIVERY.search(program.stderr()), "the delivery to the start page")

    network.connect()

    page = panel.wait_load(url=panel.panel_url("/mesajlar#son"), timeout=60)
    assert page["gecmis"] == 1, "the start page leaves for the target without a history entry"
    assert panel.invoke(page, "hedef") == {"ok": True, "value": None}, "the target is taken once"
    loads = panel.events(tur="yuklendi")
    assert [event["url"] for event in loads] == [panel.panel_url("/mesajlar#son")]
    assert program.windows(x11) == [window]
    assert len(DELIVERY.findall(program.stderr())) == 1, "one delivery for both links"
