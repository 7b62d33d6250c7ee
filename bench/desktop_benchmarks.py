#!/usr/bin/python3
"""Ostrelka beside Chromium's app mode, on this machine, against the development panel.

Prints medians of repeated cold starts, the two programs' runs interleaved: the timeline of a start
(the program's own moments, which it writes when OSTRELKA_TRACE is set, and the panel page's
navigation timing), the time to the panel page's load event, and the total PSS of the process tree
two seconds after that load and again after a longer idle spell. Then, in starts of Ostrelka of
their own (watching the screen costs CPU, which the timed starts must not share), the first paint
of the start page's orange mark; a second launch carrying a link (to its exit, and to the target
page's load); and the bridge's round trip for `magaza` and `bildir`. Last, the total PSS with 1, 3
and 5 windows of the panel open, each window with a renderer of its own in both programs:
Ostrelka's opened by the page's `pencere`, Chromium's by starting its app mode again with the same
profile, as a user opens another app window. Needs root (the panel binds port 443) and Debian's
chromium for the comparison.

    /usr/bin/python3 bench/desktop_benchmarks.py build/src/app/ostrelka [--runs 5]
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import Desktop, DevPanel, Program, ThrowawayHome, program_environment  # noqa: E402
from harness.desktop import SCREEN  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
BRIDGE_CALLS = 2000
# The panel page's own account of its navigation (milliseconds from its time origin, which is when
# the navigation to it started).
NAVIGATION_TIMING = """
    const entry = performance.getEntriesByType("navigation")[0];
    return {origin: performance.timeOrigin, connectStart: entry.connectStart,
            connectEnd: entry.connectEnd, requestStart: entry.requestStart,
            responseStart: entry.responseStart, loadEventStart: entry.loadEventStart};
"""


def process_tree(root_pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    tree, pending = [], [root_pid]
    while pending:
        pid = pending.pop()
        tree.append(pid)
        pending.extend(children.get(pid, []))
    return tree


def total_pss_mib(root_pid):
    total_kib = 0
    for pid in process_tree(root_pid):
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total_kib += int(line.split()[1])
        except OSError:
            pass
    return total_kib / 1024


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class PaintWatch(threading.Thread):
    """Polls the middle of the screen for the start page's orange mark (#EB4213, allowing for the
    pulse's first frames) and keeps the wall-clock time it first appeared."""

    REGION = 480
    INTERVAL = 0.01
    MARK_PIXELS = 50

    def __init__(self, display):
        super().__init__(daemon=True)
        self.display = display.encode()
        self.seen = None
        self.ending = threading.Event()

    # 32-bit pixels, little-endian BGRX; a match counts only where a pixel begins.
    ORANGE = re.compile(rb"[\x00-\x2f][\x31-\x57][\xd9-\xff]")

    def orange_pixels(self, data):
        return sum(1 for found in self.ORANGE.finditer(data) if found.start() % 4 == 0)

    def run(self):
        xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        connection = xlib.XOpenDisplay(self.display)
        root = xlib.XDefaultRootWindow(connection)
        left, top = (SCREEN[0] - self.REGION) // 2, (SCREEN[1] - self.REGION) // 2
        try:
            while not self.ending.is_set():
                polled = time.time()
                image = xlib.XGetImage(connection, root, left, top, self.REGION, self.REGION,
                                       0xffffffff, 2)  # ZPixmap
                data = ctypes.string_at(image.contents.data,
                                        image.contents.bytes_per_line * self.REGION)
                xlib.XDestroyImage(image)
                if self.orange_pixels(data) >= self.MARK_PIXELS:
                    self.seen = polled
                    return
                self.ending.wait(self.INTERVAL)
        finally:
            xlib.XCloseDisplay(connection)

    def stop(self):
        self.ending.set()
        self.join()


def read_timeline(log, started):
    """The program's timeline lines as (moment, milliseconds after `started`)."""
    moments = []
    for line in log.read_text(errors="replace").splitlines():
        if line.startswith("ostrelka-trace "):
            _, at, moment = line.split(" ", 2)
            moments.append((moment, (float(at) - started) * 1000))
    return moments


def named_moments(timeline, panel_root):
    """The timeline's moments under stable names: the first of each kind counts."""
    named = {}
    for moment, at in timeline:
        kind, _, detail = moment.partition(" ")
        if kind in ("navigation", "load-finished"):
            detail = "panel" if detail.startswith(panel_root) else "start page"
        name = f"{kind} {detail}".strip()
        named.setdefault(name, at)
    return named


class Bench:
    def __init__(self, binary, work, ostrelka_environment=None):
        self.binary, self.work = Path(binary).resolve(), work
        self.ostrelka_environment = ostrelka_environment or {}
        self.desktop = Desktop(work / "desktop")
        self.panel = DevPanel(work / "panel")
        self.runs = 0

    def stop(self):
        self.panel.stop()
        self.desktop.stop()

    def fresh_home(self):
        self.runs += 1
        return ThrowawayHome(self.work / f"home-{self.runs}", self.panel.ca_path)

    def last_seq(self):
        events = self.panel.events()
        return events[-1]["seq"] if events else 0

    def start_ostrelka(self, home, *arguments):
        environment = program_environment(self.desktop, home)
        return Program(self.binary, arguments, environment, home.root / f"log-{time.time_ns()}")

    def ostrelka_command(self, home):
        return [str(self.binary)], {"OSTRELKA_TRACE": "1", **self.ostrelka_environment}

    def chromium_command(self, home):
        command = [CHROMIUM, f"--app={self.panel.panel_url('/panel')}",
                   f"--user-data-dir={home.root / 'chromium-profile'}", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--ozone-platform=x11"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        return command, {}

    def cold_start(self, command_for, idle_seconds):
        """One cold start, both programs started alike: seconds to the panel page's load event,
        the tree's PSS in MiB two seconds later and after `idle_seconds` more, and the timeline in
        milliseconds from process start."""
        self.panel.reset()
        home = self.fresh_home()
        command, extra = command_for(home)
        environment = program_environment(self.desktop, home, extra)
        log = home.root / "program.log"
        with open(log, "wb") as output:
            started = time.time()
            process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=output, start_new_session=True)
        try:
            load = self.panel.wait_load(path="/panel", timeout=60)
            seconds = load["time"] - started
            time.sleep(2)
            memory = total_pss_mib(process.pid)
            timing = self.panel.run(load, NAVIGATION_TIMING)["value"]
            time.sleep(idle_seconds)
            idle_memory = total_pss_mib(process.pid)
        finally:
            stop(process)
        timeline = named_moments(read_timeline(log, started), self.panel.panel_root)
        origin = timing["origin"] / 1000 - started
        timeline["panel navigation started"] = origin * 1000
        for name, key in (("panel connection opened", "connectStart"),
                          ("panel request sent", "requestStart"),
                          ("panel response received", "responseStart"),
                          ("panel load event", "loadEventStart")):
            if timing[key] > 0:
                timeline[name] = origin * 1000 + timing[key]
        return {"seconds": seconds, "memory": memory, "idle_memory": idle_memory,
                "timeline": timeline}

    def windows_memory(self, command_for, open_window, count):
        """The tree's PSS in MiB two seconds after `count` windows of the panel have loaded."""
        self.panel.reset()
        home = self.fresh_home()
        command, extra = command_for(home)
        environment = program_environment(self.desktop, home, extra)
        process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            page = self.panel.wait_load(path="/panel", timeout=60)
            for index in range(1, count):
                since = self.last_seq()
                open_window(home, page, self.panel.panel_url(f"/takvim/{index}"))
                self.panel.wait_event(since=since, tur="yuklendi", cerceve=False,
                                      path=f"/takvim/{index}", timeout=60)
            time.sleep(2)
            return total_pss_mib(process.pid)
        finally:
            stop(process)

    def open_ostrelka_window(self, home, page, address):
        result = self.panel.invoke(page, "pencere", {"url": address})
        if not result.get("ok"):
            raise RuntimeError(f"pencere: {result}")

    def open_chromium_window(self, home, page, address):
        command, _ = self.chromium_command(home)
        command = [argument for argument in command if not argument.startswith("--app=")]
        subprocess.run([*command, f"--app={address}"], env=program_environment(self.desktop, home),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def first_paint(self):
        """Milliseconds from Ostrelka's process start to its start page's mark on the screen, or
        None when it never showed."""
        self.panel.reset()
        home = self.fresh_home()
        command, extra = self.ostrelka_command(home)
        environment = program_environment(self.desktop, home, extra)
        watch = PaintWatch(self.desktop.display)
        watch.start()
        started = time.time()
        process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            watch.join(timeout=30)
            # The start goes on to the panel before the next one begins.
            self.panel.wait_load(path="/panel", timeout=60)
        finally:
            watch.stop()
            stop(process)
        return None if watch.seen is None else (watch.seen - started) * 1000

    def second_launch(self, repeats):
        """Per repeat: seconds from a second launch's start to its exit, and to the load of the
        page its link names."""
        self.panel.reset()
        home = self.fresh_home()
        first = self.start_ostrelka(home)
        exits, arrivals = [], []
        try:
            self.panel.wait_load(path="/panel", timeout=60)
            for index in range(repeats):
                path = f"/gorevler/{index}"
                since = self.last_seq()
                started = time.time()
                second = subprocess.run([str(self.binary), f"ostrelka://{path[1:]}"],
                                        env=program_environment(self.desktop, home),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                exited = time.time()
                if second.returncode != 0:
                    raise RuntimeError(f"second launch ended with {second.returncode}")
                load = self.panel.wait_event(since=since, tur="yuklendi", cerceve=False, path=path,
                                             timeout=30)
                exits.append(exited - started)
                arrivals.append(load["time"] - started)
        finally:
            first.kill()
        return exits, arrivals

    def bridge(self, command, args):
        """Calls per second and round-trip percentiles (ms), measured inside the panel page."""
        self.panel.reset()
        home = self.fresh_home()
        program = self.start_ostrelka(home)
        try:
            page = self.panel.wait_load(path="/panel", timeout=60)
            script = f"""
                const times = [];
                const begun = performance.now();
                for (let i = 0; i < {BRIDGE_CALLS}; i++) {{
                    const t = performance.now();
                    await window.ostrelka.invoke({json.dumps(command)}, {json.dumps(args)});
                    times.push(performance.now() - t);
                }}
                const elapsed = performance.now() - begun;
                const burst = await Promise.allSettled(Array.from({{length: 5000}},
                    () => window.ostrelka.invoke({json.dumps(command)}, {json.dumps(args)})));
                times.sort((a, b) => a - b);
                return {{rate: {BRIDGE_CALLS} / elapsed * 1000,
                         p50: times[Math.floor(times.length * 0.5)],
                         p99: times[Math.floor(times.length * 0.99)],
                         burst_answered: burst.filter(r => r.status === 'fulfilled').length}};
            """
            result = self.panel.run(page, script, timeout=300)
            if not result["ok"]:
                raise RuntimeError(result["error"])
            return result["value"]
        finally:
            program.kill()


def stop(process):
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass
    process.wait()


def median(values):
    return statistics.median(values)


def print_timelines(ostrelka, chromium, paints):
    """Median milliseconds from process start of every moment, in the order of Ostrelka's."""
    def medians(runs):
        names = {name for run in runs for name in run["timeline"]}
        return {name: median([run["timeline"][name] for run in runs if name in run["timeline"]])
                for name in names}
    ours, theirs = medians(ostrelka), medians(chromium) if chromium else {}
    seen = [paint for paint in paints if paint is not None]
    if seen:
        ours[f"first paint of the orange mark ({len(seen)} own starts)"] = median(seen)
    print(f"{'timeline of a start (median ms from process start)':<52} {'Ostrelka':>9} {'Chromium':>9}")
    for name in sorted(ours.keys() | theirs.keys(), key=lambda n: ours.get(n, theirs.get(n))):
        mine = f"{ours[name]:9.0f}" if name in ours else f"{'':9}"
        other = f"{theirs[name]:9.0f}" if name in theirs else ""
        print(f"  {name:<50} {mine} {other}")


def print_ratio(label, unit, mine, theirs, scale=1):
    print(f"{label:<30} Ostrelka {mine * scale:7.0f} {unit:<3}", end="")
    if theirs is None:
        print("   (chromium not installed)")
    else:
        print(f"   Chromium app {theirs * scale:7.0f} {unit:<3}   ratio {mine / theirs:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=int, default=30)
    parser.add_argument("--second-launches", type=int, default=20)
    parser.add_argument("--cold-starts-only", action="store_true")
    parser.add_argument("--window-counts", default="1,3,5",
                        help="numbers of windows to weigh, comma-separated; empty for none")
    parser.add_argument("--ostrelka-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for Ostrelka's cold starts, to try a setting")
    options = parser.parse_args()
    work = Path(tempfile.mkdtemp(prefix="ostrelka-bench-"))
    bench = Bench(options.binary, work, dict(item.split("=", 1) for item in options.ostrelka_env))
    have_chromium = Path(CHROMIUM).exists()
    ostrelka, chromium = [], []
    try:
        for run in range(options.runs):
            # Interleaved, each going first every other time, so machine noise hits both alike.
            order = [(ostrelka, bench.ostrelka_command)]
            if have_chromium:
                order.append((chromium, bench.chromium_command))
            for results, command_for in (order if run % 2 == 0 else order[::-1]):
                results.append(bench.cold_start(command_for, options.idle_seconds))
        paints = [bench.first_paint() for _ in range(options.runs)]
        if not options.cold_starts_only:
            exits, arrivals = bench.second_launch(options.second_launches)
            bridges = {name: bench.bridge(name, args) for name, args in
                       (("magaza", {}), ("bildir", {"baslik": "Ölçüm", "metin": "Köprü"}))}
            counts = [int(count) for count in options.window_counts.split(",") if count]
            windows = {count: (bench.windows_memory(bench.ostrelka_command,
                                                    bench.open_ostrelka_window, count),
                               bench.windows_memory(bench.chromium_command,
                                                    bench.open_chromium_window, count)
                               if have_chromium else None)
                       for count in counts}
    finally:
        bench.stop()
        shutil.rmtree(work, ignore_errors=True)

    def figure(runs, key):
        return median([run[key] for run in runs]) if runs else None

    print(f"machine: {os.uname().nodename}, {os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.2f}; runs: {options.runs} of each, interleaved")
    print_timelines(ostrelka, chromium, paints)
    print_ratio("cold start to panel load", "ms", figure(ostrelka, "seconds"),
                figure(chromium, "seconds"), scale=1000)
    print_ratio("PSS of process tree (+2 s)", "MiB", figure(ostrelka, "memory"),
                figure(chromium, "memory"))
    print_ratio(f"PSS, {options.idle_seconds} s idle later", "MiB",
                figure(ostrelka, "idle_memory"), figure(chromium, "idle_memory"))
    if options.cold_starts_only:
        return
    print(f"second launch with a link    to exit {median(exits) * 1000:.1f} ms, "
          f"to target page load {median(arrivals) * 1000:.1f} ms (median of {len(exits)})")
    for name, figures in bridges.items():
        print(f"bridge {name:<8}              {figures['rate']:.0f} calls/s, p50 {figures['p50']:.3f} ms, "
              f"p99 {figures['p99']:.3f} ms, burst of 5000 answered {figures['burst_answered']}")
    for count, (mine, theirs) in windows.items():
        print_ratio(f"PSS with {count} window{'s' if count > 1 else ''} (+2 s)", "MiB", mine, theirs)


if __name__ == "__main__":
    main()
