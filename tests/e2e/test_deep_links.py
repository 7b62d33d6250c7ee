"""Later launches hand their command line to the running instance: its links reach the main window's
page, the main window comes forward, and the later launch ends without a window of its own."""

import os
import random
import shutil
import socket
import struct
import subprocess
import time
from pathlib import Path

from harness import program_environment, wait_for

WINDOW_MANAGER = True  # minimizing and restoring need one

DESKTOP_ENTRY = Path(__file__).resolve().parents[2] / "packaging/linux/com.dorvane.ostrelka.desktop"
SOCKET_NAME = "com.dorvane.ostrelka-siw"
# The page reports every target the program hands to its ostrelkaHedef.
RECORD_TARGETS = 'window.ostrelkaHedef = (h) => rapor({tur: "hedef", hedef: h}); return null;'


def hand_off(ostrelka, *arguments):
    """A later launch; it must end by itself, with status 0 and no window."""
    later = ostrelka(*arguments)
    assert later.wait_exit() == 0, later.stderr()
    return later


def xdotool(x11, *arguments):
    subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=x11.display), check=True)


def minimize(x11, program, window):
    xdotool(x11, "windowminimize", "--sync", str(window))
    program.wait_windows(x11, 0)


def expect_forward(x11, program, window):
    """The main window is shown, restored and has the keyboard focus."""
    assert program.wait_windows(x11, 1) == [window]
    wait_for(lambda: x11.focused_window() == window, "the main window to have the focus")


def no_pending_target(panel, page):
    return panel.invoke(page, "hedef") == {"ok": True, "value": None}


def connect_to_instance(home):
    """A client of the instance socket. The test folders can be too deep for a socket path, so the
    socket is reached through a descriptor of its folder, as the program does."""
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    folder = os.open(home.runtime, os.O_PATH | os.O_DIRECTORY)
    try:
        client.connect(f"/proc/self/fd/{folder}/{SOCKET_NAME}")
    finally:
        os.close(folder)
    return client


def frame(form, data):
    return struct.pack("<QI", form, len(data)) + data


def test_link_reaches_a_minimized_panel_page_through_its_function_or_its_location(
        ostrelka, panel, x11, start_on_panel):
    program, page, window = start_on_panel()
    panel.run(page, RECORD_TARGETS)
    minimize(x11, program, window)

    hand_off(ostrelka, "ostrelka://mesajlar#son")

    delivered = panel.wait_event(tur="hedef")
    assert delivered["hedef"] == panel.panel_url("/mesajlar#son")
    assert delivered["sayfa"] == page["sayfa"]
    expect_forward(x11, program, window)
    assert no_pending_target(panel, page)

    # A page without the function is sent to the target instead.
    other = panel.navigate(page, panel.panel_url("/takvim"))
    hand_off(ostrelka, "ostrelka://gorevler/12")
    moved = panel.wait_load(url=panel.panel_url("/gorevler/12"))
    assert moved["sayfa"] != other["sayfa"]
    assert len(panel.events(tur="hedef")) == 1


def test_later_launch_without_a_usable_link_only_brings_the_window_forward(
        ostrelka, panel, x11, start_on_panel):
    program, page, window = start_on_panel()
    panel.run(page, RECORD_TARGETS)

    for arguments in [(), ("ostrelka://gorevler", "ostrelka://takvim"), ("ostrelka://../gorevler",),
                      ("https://panel.localhost/gorevler",)]:
        minimize(x11, program, window)
        hand_off(ostrelka, *arguments)
        expect_forward(x11, program, window)
        assert no_pending_target(panel, page), arguments

    assert not panel.events(tur="hedef")
    assert len(panel.events(tur="yuklendi")) == 1, "the page stays where it is"


def test_old_form_frame_from_another_program_is_understood(
        ostrelka, panel, x11, home, start_on_panel):
    program, page, window = start_on_panel()

    with connect_to_instance(home) as client:
        client.sendall(frame(1542, b"/tmp|/usr/bin/ostrelka|ostrelka://takvim\0|ignored"))
        client.settimeout(10)
        assert len(client.recv(1)) == 1

    panel.wait_load(url=panel.panel_url("/takvim"))
    assert program.windows(x11) == [window]


def test_xdg_open_of_a_link_reaches_the_running_instance(
        ostrelka, panel, x11, home, desktop, binary, tmp_path, start_on_panel):
    program, page, window = start_on_panel()
    panel.run(page, RECORD_TARGETS)

    applications = home.data / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    shutil.copy(DESKTOP_ENTRY, applications)
    # `Exec=ostrelka %u` finds the program on PATH, as an installed one would be.
    programs = tmp_path / "programs"
    programs.mkdir()
    (programs / "ostrelka").symlink_to(binary)
    environment = program_environment(desktop, home)
    environment["PATH"] = f"{programs}:/usr/bin:/bin"  # the real xdg-open, not the recording one
    subprocess.run(["xdg-mime", "default", DESKTOP_ENTRY.name, "x-scheme-handler/ostrelka"],
                   env=environment, check=True)

    subprocess.run(["/usr/bin/xdg-open", "ostrelka://takvim"], env=environment, check=True, timeout=60)

    assert panel.wait_event(tur="hedef")["hedef"] == panel.panel_url("/takvim")
    assert program.running and program.windows(x11) == [window]


def test_without_a_runtime_folder_the_instance_lives_in_the_users_cache_whatever_tmp_holds(
        ostrelka, panel, home, tmp_path):
    # Another user has made the folder of this name in the shared temporary folder first.
    shared = tmp_path / "shared-tmp"
    shared.mkdir()
    shared.chmod(0o1777)
    planted = shared / f"ostrelka-{os.geteuid()}"
    planted.mkdir(mode=0o777)
    if os.geteuid() == 0:
        os.chown(planted, 65534, 65534)
    environment = {"XDG_RUNTIME_DIR": None, "TMPDIR": str(shared)}

    ostrelka(environment=environment)
    page = panel.wait_load(url=panel.panel_url("/panel"))
    panel.run(page, RECORD_TARGETS)
    later = ostrelka("ostrelka://mesajlar", environment=environment)
    assert later.wait_exit() == 0, later.stderr()

    assert panel.wait_event(tur="hedef")["hedef"] == panel.panel_url("/mesajlar")
    assert (home.cache / "com.dorvane.ostrelka-instance" / SOCKET_NAME).is_socket()
    assert list(planted.iterdir()) == []


def test_after_the_first_instance_is_killed_the_next_launch_starts_afresh(ostrelka, panel, x11, home):
    killed = ostrelka()
    panel.wait_load(url=panel.panel_url("/panel"))
    killed.kill()
    assert (home.runtime / SOCKET_NAME).exists(), "the killed instance leaves its socket behind"

    panel.reset()
    program = ostrelka("ostrelka://gorevler")
    panel.wait_load(url=panel.panel_url("/gorevler"))
    [window] = program.wait_windows(x11, 1)

    # ... and it is the instance later launches now find.
    minimize(x11, program, window)
    hand_off(ostrelka)
    expect_forward(x11, program, window)


def test_hostile_clients_and_a_crowd_of_launches_leave_one_working_instance(
        ostrelka, panel, x11, home, start_on_panel):
    program, page, window = start_on_panel()
    panel.run(page, RECORD_TARGETS)

    silent = connect_to_instance(home)  # connects and never writes
    garbage = random.Random(7)
    hostile = [
        bytes(garbage.getrandbits(8) for _ in range(4096)),
        frame(1543, b"/tmp\0ostrelka\0ostrelka://gorevler")[:20],  # truncated
        struct.pack("<QI", 1543, 0xFFFFFFFF) + b"x" * 1000,  # far beyond any real command line
        frame(1544, b"/tmp\0ostrelka\0ostrelka://gorevler"),  # a format nobody sends
    ]
    for data in hostile:
        with connect_to_instance(home) as client:
            client.sendall(data)

    links = [f"ostrelka://yuk/{number}" for number in range(200)]
    started = time.monotonic()
    crowd = [ostrelka(link) for link in links]
    statuses = [later.wait_exit(timeout=120) for later in crowd]
    assert statuses == [0] * len(crowd)
    print(f"200 later launches ended within {time.monotonic() - started:.1f} s")

    last = []

    def settled():
        """The delivered targets, once nothing is pending and no more arrive between two looks."""
        delivered = [event["hedef"] for event in panel.events(tur="hedef")]
        done = delivered and delivered == last and no_pending_target(panel, page)
        last[:] = delivered
        return delivered if done else None

    delivered = wait_for(settled, "the crowd's targets to be delivered", interval=1)
    assert len(delivered) == len(set(delivered)), "no target is delivered twice"
    assert set(delivered) <= {panel.panel_url(f"/yuk/{number}") for number in range(200)}
    assert program.running and program.windows(x11) == [window]
    silent.close()
