"""A window whose renderer ends comes back by itself, without looping on a page that ends it on
every load; each window has a renderer of its own, so a crash or a busy script in one leaves the
others working; a page that stops answering is offered a reload; sounds may play before the first
click."""

import base64
import os
import re
import signal
import struct
import time

from harness import wait_for

TRACE = {"OSTRELKA_TRACE": "1"}
STOPPED_PAGE = re.compile(r"load-finished ostrelka-yerel://uygulama/index\.html\?sorun=cokme&")


def renderer(program, label, other_than=()):
    """The newest renderer process the program reported for the window `label`."""
    def newest():
        found = re.findall(rf"ostrelka-trace \S+ renderer {re.escape(label)} (\d+)",
                           program.stderr())
        pids = [int(pid) for pid in found if int(pid) not in other_than]
        return pids[-1] if pids else None
    return wait_for(newest, f"the renderer of {label}")


def end(pid):
    os.kill(pid, signal.SIGKILL)


def latest_seq(panel):
    events = panel.events()
    return events[-1]["seq"] if events else 0


def start_on_panel(ostrelka, panel, environment=None):
    program = ostrelka(environment=dict(TRACE, **(environment or {})))
    return program, panel.wait_load(url=panel.panel_url("/panel"))


def test_a_killed_renderer_comes_back_with_its_page_and_bridge(ostrelka, panel):
    program, page = start_on_panel(ostrelka, panel)
    lost = renderer(program, "main")
    since = latest_seq(panel)
    end(lost)

    again = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=10)
    assert again["sayfa"] != page["sayfa"]
    assert panel.invoke(again, "surum") == {"ok": True, "value": "2.5.0"}
    assert renderer(program, "main", other_than={lost}) != lost
    assert program.running


def test_a_page_that_ends_its_renderer_on_every_load_ends_on_the_programs_own_page(
        ostrelka, panel, x11):
    program, _ = start_on_panel(ostrelka, panel)
    [window] = program.wait_windows(x11, 1)
    ended = set()
    for attempt in range(3):
        pid = renderer(program, "main", other_than=ended)
        ended.add(pid)
        since = latest_seq(panel)
        end(pid)
        if attempt < 2:  # the first two ends reload the page
            panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=10)

    wait_for(lambda: STOPPED_PAGE.search(program.stderr()), "the program's own page")
    since = latest_seq(panel)
    time.sleep(3)
    assert not panel.events(since=since, tur="yuklendi"), "the page is not loaded again by itself"

    # The page's one button reloads, and the count of ends starts again.
    x11.focus(window)
    x11.press(window, "Tab", "Return")
    page = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=15)
    since = latest_seq(panel)
    end(renderer(program, "main", other_than=ended))
    panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=10)
    assert page


def open_second_window(panel, page):
    since = latest_seq(panel)
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    return panel.wait_load(since=since, url=panel.panel_url("/takvim"))


def test_each_window_has_its_own_renderer_and_a_crash_stays_in_its_window(ostrelka, panel):
    program, main_page = start_on_panel(ostrelka, panel)
    second_page = open_second_window(panel, main_page)
    main_renderer, second_renderer = renderer(program, "main"), renderer(program, "p-1")
    assert main_renderer != second_renderer

    since = latest_seq(panel)
    end(second_renderer)
    assert panel.invoke(main_page, "surum")["ok"], "the other window's page runs on"
    panel.wait_load(since=since, url=panel.panel_url("/takvim"), timeout=10)
    assert not panel.events(since=since, sayfa=main_page["sayfa"], tur="yuklendi")
    assert second_page


def test_a_busy_script_in_one_window_leaves_another_windows_timers_running(ostrelka, panel):
    _, main_page = start_on_panel(ostrelka, panel)
    second_page = open_second_window(panel, main_page)
    busy = panel.run(main_page, "setTimeout(() => { const t = Date.now();"
                                " while (Date.now() - t < 6000) {} }, 0); return Date.now();")
    ticks = panel.run(second_page, "let n = 0; const id = setInterval(() => n++, 100);"
                                   " await new Promise(r => setTimeout(r, 3000));"
                                   " clearInterval(id); return [Date.now(), n];")
    finished, count = ticks["value"]
    assert finished - busy["value"] < 6000, "measured while the other window was busy"
    assert count >= 20


def test_a_page_that_stops_answering_is_offered_a_reload(ostrelka, panel, x11):
    program, page = start_on_panel(ostrelka, panel)
    [window] = program.wait_windows(x11, 1)
    since = latest_seq(panel)
    panel.run(page, "setTimeout(() => { while (true) {} }, 0); return null;")

    # The program's question is a second window of its own, over the page's window.
    question = wait_for(lambda: [w for w in program.windows(x11) if w != window],
                        "the question whether to reload", timeout=40)
    assert x11.title(question[0]) == "Ostrelka"
    x11.press(question[0], "Return")  # "Yeniden yükle", the default
    again = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=15)
    assert panel.invoke(again, "surum") == {"ok": True, "value": "2.5.0"}
    assert program.windows(x11) == [window]


def silence_wav(seconds=0.1, rate=8000):
    """A short silent WAV file (mono, 16 bit) as a data address."""
    samples = b"\0\0" * int(seconds * rate)
    header = (b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt "
              + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
              + b"data" + struct.pack("<I", len(samples)))
    return "data:audio/wav;base64," + base64.b64encode(header + samples).decode()


SILENCE = silence_wav()
PLAY = f"try {{ await new Audio({SILENCE!r}).play(); return 'played'; }} catch (e) {{ return e.name; }}"


def test_a_sound_plays_before_the_first_click_in_every_window(ostrelka, panel):
    _, main_page = start_on_panel(ostrelka, panel)
    assert panel.run(main_page, PLAY)["value"] == "played"
    second_page = open_second_window(panel, main_page)
    assert panel.run(second_page, PLAY)["value"] == "played"
