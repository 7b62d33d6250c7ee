"""A window whose renderer ends comes back by itself, without looping on a page that ends it on
every load; each window has a renderer of its own, so a crash or a busy script in one leaves the
others working; a page that stops answering is offered a reload."""

import os
import re
import signal

from harness import holds_for, program_version, wait_for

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


def test_a_killed_renderer_comes_back_with_its_page_and_bridge(panel, start_on_panel):
    program, page, _ = start_on_panel(environment=TRACE)
    lost = renderer(program, "main")
    since = panel.last_seq()
    end(lost)

    again = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=10)
    assert again["sayfa"] != page["sayfa"]
    assert panel.invoke(again, "surum") == {"ok": True, "value": program_version()}
    assert renderer(program, "main", other_than={lost}) != lost
    assert program.running


def test_a_page_that_ends_its_renderer_on_every_load_ends_on_the_programs_own_page(
        panel, x11, start_on_panel):
    program, _, window = start_on_panel(environment=TRACE)
    ended = set()
    for attempt in range(3):
        pid = renderer(program, "main", other_than=ended)
        ended.add(pid)
        since = panel.last_seq()
        end(pid)
        if attempt < 2:  # the first two ends reload the page
            panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=10)

    wait_for(lambda: STOPPED_PAGE.search(program.stderr()), "the program's own page")
    since = panel.last_seq()
    holds_for(lambda: not panel.events(since=since, tur="yuklendi"),
              "the page was loaded again by itself", seconds=3)

    # The page's one button reloads, and the count of ends starts again.
    x11.focus(window)
    x11.press(window, "Tab", "Return")
    page = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=15)
    since = panel.last_seq()
    end(renderer(program, "main", other_than=ended))
    again = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=10)
    assert again["sayfa"] != page["sayfa"]


def open_second_window(panel, page):
    since = panel.last_seq()
    assert panel.invoke(page, "pencere", {"url": panel.panel_url("/takvim")})["ok"]
    return panel.wait_load(since=since, url=panel.panel_url("/takvim"))


def test_each_window_has_its_own_renderer_and_a_crash_stays_in_its_window(panel, start_on_panel):
    program, main_page, _ = start_on_panel(environment=TRACE)
    second_page = open_second_window(panel, main_page)
    main_renderer, second_renderer = renderer(program, "main"), renderer(program, "p-1")
    assert main_renderer != second_renderer

    since = panel.last_seq()
    end(second_renderer)
    assert panel.invoke(main_page, "surum")["ok"], "the other window's page runs on"
    again = panel.wait_load(since=since, url=panel.panel_url("/takvim"), timeout=10)
    assert again["sayfa"] != second_page["sayfa"]
    assert not panel.events(since=since, sayfa=main_page["sayfa"], tur="yuklendi")


def test_a_busy_script_in_one_window_leaves_another_windows_timers_running(
        panel, start_on_panel):
    _, main_page, _ = start_on_panel(environment=TRACE)
    second_page = open_second_window(panel, main_page)
    busy = panel.run(main_page, "setTimeout(() => { const t = Date.now();"
                                " while (Date.now() - t < 6000) {} }, 0); return Date.now();")
    ticks = panel.run(second_page, "let n = 0; const id = setInterval(() => n++, 100);"
                                   " await new Promise(r => setTimeout(r, 3000));"
                                   " clearInterval(id); return [Date.now(), n];")
    finished, count = ticks["value"]
    assert finished - busy["value"] < 6000, "measured while the other window was busy"
    assert count >= 20


def test_a_page_that_stops_answering_is_offered_a_reload(panel, x11, start_on_panel):
    program, page, window = start_on_panel(environment=TRACE)
    since = panel.last_seq()
    panel.run(page, "setTimeout(() => { while (true) {} }, 0); return null;")

    # The program's question is a second window of its own, over the page's window.
    question = wait_for(lambda: [w for w in program.windows(x11) if w != window],
                        "the question whether to reload", timeout=40)
    assert x11.title(question[0]) == "Ostrelka"
    x11.press(question[0], "Return")  # "Yeniden yükle", the default
    again = panel.wait_load(since=since, url=panel.panel_url("/panel"), timeout=15)
    assert panel.invoke(again, "surum") == {"ok": True, "value": program_version()}
    assert program.windows(x11) == [window]
