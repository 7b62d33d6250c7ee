"""The bridge's transport: only a window's main frame reaches it, and answers reach only the
document that asked."""

from harness import wait_for

# A page that listens to every answer on its channel. Its own channel takes the transport over,
# so its own call's refusal shows that it hears answers at all.
SNOOP = """
await new Promise((hazir) => new QWebChannel(qt.webChannelTransport, (kanal) => {
  kanal.objects.bridge.answered.connect((belge, id, kabul, deger) =>
    rapor({tur: "dinlenen-cevap", kabul: kabul, deger: JSON.parse(deger)}));
  hazir();
}));
invoke("surum");
return 1;
"""


def test_late_answer_does_not_reach_a_page_of_another_origin(panel, ostrelka):
    program = ostrelka(environment={"OSTRELKA_TRACE": "1"})
    page = panel.wait_load(url=panel.panel_url("/panel"))
    slow_seconds = 4
    panel.set_response(panel.hosts["update"], "/guncelleme.json", status=204, delay=slow_seconds)
    foreign = panel.url("panel", "/panel", port_name="https_alt")

    panel.run(page, "invoke('guncelle', {}); setTimeout(() => location.assign(%r), 200); return 1"
              % foreign)
    foreign_page = panel.wait_load(url=foreign)
    assert panel.run(foreign_page, SNOOP)["ok"]

    panel.wait_event(tur="dinlenen-cevap", sayfa=foreign_page["sayfa"])  # its own refusal
    wait_for(lambda: "bridge-answer-withheld guncelle" in program.stderr(),
             "the update check's answer, kept from the page")
    heard = panel.events(tur="dinlenen-cevap", sayfa=foreign_page["sayfa"])
    assert [event["kabul"] for event in heard] == [False], heard


def test_a_late_answer_does_not_settle_a_call_of_the_next_document_of_the_origin(panel, ostrelka):
    ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    # The first document's check answers "no update" after 4 s; the next one's a refusal after 6 s,
    # so the first answer arrives while the second call, numbered alike, still waits.
    panel.set_response(panel.hosts["update"], "/guncelleme.json", status=204, delay=4)
    panel.run(page, "invoke('guncelle', {}); setTimeout(() => location.assign(%r), 200); return 1"
              % panel.panel_url("/gorevler"))
    next_page = panel.wait_load(path="/gorevler")
    panel.set_response(panel.hosts["update"], "/guncelleme.json", delay=6,
                       body={"version": "9.0.0", "platforms": {}})

    answer = panel.invoke(next_page, "guncelle")
    assert answer["ok"] is False and answer["error"].startswith("Güncelleme denetlenemedi"), answer


def test_a_frame_cannot_reach_the_transport_at_all(panel, ostrelka):
    ostrelka()
    page = panel.wait_load(url=panel.panel_url("/panel"))
    panel.navigate(page, panel.panel_url("/cerceve"))
    frame = panel.wait_event(tur="yuklendi", cerceve=True)
    seen = panel.run(frame, "return [typeof qt, typeof QWebChannel, typeof window.ostrelka];")
    assert seen["value"] == ["undefined"] * 3
