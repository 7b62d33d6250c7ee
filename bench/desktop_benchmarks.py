#!/usr/bin/python3
"""Ostrelka beside Chromium's app mode, on this machine, against the development panel.

Prints medians of repeated runs: cold start to the panel page's load event, total PSS of the
process tree two seconds after that load, a second launch carrying a link (to its exit, and to the
target page's load), and the bridge's round trip for `magaza` and `bildir`. Needs root (the panel
binds port 443) and Debian's chromium for the comparison.

    /usr/bin/python3 bench/desktop_benchmarks.py build/src/app/ostrelka [--runs 5]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from harness import Desktop, DevPanel, Program, ThrowawayHome, X11, ca_bundle_with  # noqa: E402
from harness import program_environment  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
BRIDGE_CALLS = 2000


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


class Bench:
    def __init__(self, binary, work):
        self.binary, self.work = Path(binary).resolve(), work
        self.desktop = Desktop(work / "desktop")
        self.panel = DevPanel(work / "panel")
        self.ca_bundle = ca_bundle_with(self.panel.ca_path, work / "ca-bundle.crt")
        self.x11 = X11(self.desktop.display)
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
        return Program(self.binary, arguments, environment, home.root / f"log-{time.time_ns()}",
                       ca_bundle=self.ca_bundle)

    def start_chromium(self, home):
        environment = program_environment(self.desktop, home)
        command = [CHROMIUM, f"--app={self.panel.panel_url('/panel')}",
                   f"--user-data-dir={home.root / 'chromium-profile'}", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--ozone-platform=x11"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        log = open(home.root / "chromium.log", "wb")
        return subprocess.Popen(command, env=environment, stdout=log, stderr=log,
                                start_new_session=True)

    def cold_start(self, start):
        """Seconds from process start to the panel page's load event, and the tree's PSS in MiB
        two seconds later."""
        self.panel.reset()
        home = self.fresh_home()
        started = time.time()
        process = start(home)
        pid = process.pid
        try:
            load = self.panel.wait_load(path="/panel", timeout=60)
            seconds = load["time"] - started
            time.sleep(2)
            memory = total_pss_mib(pid)
        finally:
            stop(process)
        return seconds, memory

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
    if isinstance(process, Program):
        process.kill()
        return
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass
    process.wait()


def median(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--second-launches", type=int, default=20)
    options = parser.parse_args()
    work = Path(tempfile.mkdtemp(prefix="ostrelka-bench-"))
    bench = Bench(options.binary, work)
    try:
        ostrelka = [bench.cold_start(lambda home: bench.start_ostrelka(home)) for _ in range(options.runs)]
        have_chromium = Path(CHROMIUM).exists()
        chromium = [bench.cold_start(bench.start_chromium) for _ in range(options.runs)] if have_chromium else []
        exits, arrivals = bench.second_launch(options.second_launches)
        bridges = {name: bench.bridge(name, args) for name, args in
                   (("magaza", {}), ("bildir", {"baslik": "Ölçüm", "metin": "Köprü"}))}
    finally:
        bench.stop()
        shutil.rmtree(work, ignore_errors=True)

    start_o, memory_o = median([s for s, _ in ostrelka]), median([m for _, m in ostrelka])
    print(f"machine: {os.uname().nodename}, {os.cpu_count()} cores; runs: {options.runs}")
    print(f"cold start to panel load     Ostrelka {start_o * 1000:7.0f} ms", end="")
    if chromium:
        start_c, memory_c = median([s for s, _ in chromium]), median([m for _, m in chromium])
        print(f"   Chromium app {start_c * 1000:7.0f} ms   ratio {start_o / start_c:.2f}")
    else:
        print("   (chromium not installed)")
    print(f"PSS of process tree (+2 s)   Ostrelka {memory_o:7.0f} MiB", end="")
    if chromium:
        print(f"  Chromium app {memory_c:7.0f} MiB  ratio {memory_o / memory_c:.2f}")
    else:
        print()
    print(f"second launch with a link    to exit {median(exits) * 1000:.1f} ms, "
          f"to target page load {median(arrivals) * 1000:.1f} ms (median of {len(exits)})")
    for name, figures in bridges.items():
        print(f"bridge {name:<8}              {figures['rate']:.0f} calls/s, p50 {figures['p50']:.3f} ms, "
              f"p99 {figures['p99']:.3f} ms, burst of 5000 answered {figures['burst_answered']}")


if __name__ == "__main__":
    main()
