"""The bridge's transport: only a window's main frame reaches it, and answers reach only the page
that asked, or a later page of its origin."""

import time

# A page that listens to every answer on its channel. Its own channel takes the transport over,
# so its own call's refusal shows that it hears answers at all.
SNOOP = """
await new Promise((hazir) => new QWebChannel(qt.webChannelTransport, (kanal) => {
  kanal.objects.kopru.yanitlandi.connect((id, kabul, deger) =>
    rapor({tur: "dinlenen-cevap", kabul: kabul, deger: JSON.parse(deger)}));
  hazir();
}));
invoke("surum");
return 1;
"""


def test_late_answer_does_not_reach_a_page_of_another_origin(panel, ostrelka):
    ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    slow_seconds = 4
    panel.set_response(panel.hosts["update"], "/guncelleme.json", status=204, delay=slow_seconds)
    foreign = panel.url("panel", "/panel", port_name="https_alt")

    panel.run(page, "invoke('guncelle', {}); setTimeout(() => location.assign(%r), 200); return 1"
              % foreign)
    foreign_page = panel.wait_load(url=foreign)
    assert panel.run(foreign_page, SNOOP)["ok"]

    panel.wait_event(tur="dinlenen-cevap", sayfa=foreign_page["sayfa"])  # its own refusal
    time.sleep(slow_seconds + 2)  # the update check has answered by now
    heard = panel.events(tur="dinlenen-cevap", sayfa=foreign_page["sayfa"])
    assert [event["kabul"] for event in heard] == [False], heard


def test_a_frame_cannot_reach_the_transport_at_all(panel, ostrelka):
    ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    panel.navigate(page, panel.panel_url("/cerceve"))
    frame = panel.wait_event(tur="yuklendi", cerceve=True)
    seen = panel.run(frame, "return [typeof qt, typeof QWebChannel, typeof window.ostrelka];")
    assert seen["value"] == ["undefined"] * 3
