#!/usr/bin/python3
"""Wall time of a later launch carrying a link, from its start until it has handed the link to the
running instance and ended. Starts a first instance on a private Xvfb display in a throwaway HOME,
then times `runs` later launches one after another and prints the median.

    /usr/bin/python3 bench/second_launch.py build-<you>/src/app/ostrelka [runs]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOCKET_NAME = "com.dorvane.ostrelka-siw"


def free_display():
    for number in range(140, 200):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return f":{number}"
    raise RuntimeError("no free X display number")


def wait_until(probe, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(0.05)


def main():
    binary = Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = Path(tempfile.mkdtemp(prefix="second-launch-"))
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                             "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first = None
    try:
        wait_until(lambda: Path(f"/tmp/.X11-unix/X{display[1:]}").exists(), "Xvfb")
        runtime = work / "run"
        runtime.mkdir(mode=0o700)
        environment = {
            "PATH": "/usr/bin:/bin", "HOME": str(work), "DISPLAY": display, "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": str(runtime), "XDG_CONFIG_HOME": str(work / "config"),
            "XDG_DATA_HOME": str(work / "data"), "XDG_CACHE_HOME": str(work / "cache"),
            "LANG": "C.UTF-8",
        }
        if os.geteuid() == 0:
            environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        first = subprocess.Popen([str(binary)], env=environment,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: (runtime / SOCKET_NAME).exists(), "the first instance's socket")
        time.sleep(3)  # let the first instance finish starting, so it does not compete for the CPU

        times = []
        for number in range(runs):
            started = time.perf_counter()
            status = subprocess.run([str(binary), f"ostrelka://gorevler/{number}"], env=environment,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
            times.append((time.perf_counter() - started) * 1000)
            if status != 0:
                raise RuntimeError(f"a later launch ended with status {status}")
        print(f"later launch, start to exit, {runs} runs: median {statistics.median(times):.1f} ms, "
              f"min {min(times):.1f} ms, max {max(times):.1f} ms")
    finally:
        if first is not None:
            first.kill()
            first.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
