"""Fixtures of the end-to-end tests. One private desktop and one development panel serve a whole
test module; every test gets a fresh HOME and its own run of the program."""

import os
from pathlib import Path
from typing import NamedTuple

import pytest

from harness import Desktop, DevPanel, GnomeSession, OfflineNetwork, Program, ThrowawayHome, X11
from harness import program_environment, updater_trust
from harness.dunst import Dunst
from harness.peers import start_or_skip
from harness.wayland import Kwin, Weston


@pytest.hookimpl(tryfirst=True, hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    setattr(item, f"report_{call.when}", outcome.get_result())


@pytest.fixture(scope="session")
def binary():
    path = os.environ.get("OSTRELKA_BINARY")
    if not path or not Path(path).is_file():
        pytest.fail("set OSTRELKA_BINARY to the built ostrelka program (ctest does)")
    return Path(path)


@pytest.fixture(scope="module")
def desktop(request, tmp_path_factory):
    """Xvfb, a session bus with a recording notification server, and a window manager when the
    module sets WINDOW_MANAGER = True."""
    started = Desktop(tmp_path_factory.mktemp("desktop"),
                      window_manager=getattr(request.module, "WINDOW_MANAGER", False))
    yield started
    started.stop()


@pytest.fixture(scope="module")
def gnome(tmp_path_factory):
    """A real GNOME compositor (mutter, headless) with Xwayland, on a session bus of its own; the
    program joins it with `ostrelka(environment=gnome.environment())`."""
    session = GnomeSession(tmp_path_factory.mktemp("gnome"))
    yield session
    session.stop()


WAYLAND_COMPOSITORS = {"weston": Weston, "kwin": Kwin,
                       "mutter": lambda work: GnomeSession(work, x11=False)}


@pytest.fixture(scope="module")
def wayland_compositor(request, tmp_path_factory):
    """The real Wayland compositor that the test names as its parameter (indirect): weston, kwin,
    or mutter without X11. Its `display` is for WAYLAND_DISPLAY."""
    name = request.param
    compositor = start_or_skip(name, lambda: WAYLAND_COMPOSITORS[name](tmp_path_factory.mktemp(name)))
    yield compositor
    compositor.stop()


@pytest.fixture(scope="module")
def dunst(desktop, tmp_path_factory):
    """A real notification server, dunst, on the desktop's X display and a session bus of its own;
    the program uses it with `ostrelka(environment={"DBUS_SESSION_BUS_ADDRESS": dunst.bus_address})`."""
    server = start_or_skip("dunst", lambda: Dunst(desktop.display, tmp_path_factory.mktemp("dunst")))
    yield server
    server.stop()


@pytest.fixture(scope="module")
def network(request):
    """For modules that set OFFLINE = True: a network namespace with only loopback, where the panel
    and the program run; `network.connect()` brings the machine online. None otherwise."""
    if not getattr(request.module, "OFFLINE", False):
        yield None
        return
    namespace = OfflineNetwork()
    yield namespace
    namespace.remove()


@pytest.fixture(scope="module")
def dev_panel(tmp_path_factory, network):
    started = DevPanel(tmp_path_factory.mktemp("dev-panel"),
                       wrapper=network.wrapper if network else ())
    yield started
    started.stop()


@pytest.fixture
def panel(dev_panel):
    """The module's development panel with a clean event log, command queue and canned answers."""
    dev_panel.reset()
    return dev_panel


@pytest.fixture
def x11(desktop):
    return X11(desktop.display)


@pytest.fixture
def home(tmp_path, dev_panel):
    return ThrowawayHome(tmp_path / "home", dev_panel.ca_path)


class Launcher:
    def __init__(self, binary, desktop, home, dev_panel, network, work):
        self.binary, self.desktop, self.home, self.network = binary, desktop, home, network
        self.ca_bundle = updater_trust(home, dev_panel.ca_path, work)
        self.work = work
        self.started = []

    def __call__(self, *arguments, environment=None, user=None):
        """Starts the program with these arguments; `environment` adds or overrides variables;
        `user` (a `pwd` entry) runs it as that user."""
        run = Program(self.binary, arguments,
                      program_environment(self.desktop, self.home, environment),
                      self.work / f"run-{len(self.started) + 1}", ca_bundle=self.ca_bundle,
                      wrapper=self.network.wrapper if self.network else (), user=user)
        self.started.append(run)
        return run


@pytest.fixture
def ostrelka(request, binary, desktop, home, panel, network, x11, tmp_path):
    """Starts the program: `ostrelka()` or `ostrelka("ostrelka://gorevler")` gives a Program.
    Every run still going at the end of the test is killed; a failed test leaves a screenshot and
    the program's standard error in its temporary folder."""
    desktop.clear_notifications()
    launcher = Launcher(binary, desktop, home, panel, network, tmp_path)
    yield launcher
    report = getattr(request.node, "report_call", None)
    if report is not None and report.failed:
        x11.screenshot(tmp_path / "failure.png")
        for run in launcher.started:
            print(f"--- standard error of {run.log_dir.name} ---\n{run.stderr()}")
        print(f"screenshot and logs: {tmp_path}")
    for run in launcher.started:
        run.kill()


class OnPanel(NamedTuple):
    program: Program
    page: dict  # the panel page's load event
    window: int


@pytest.fixture
def start_on_panel(ostrelka, panel, x11):
    """Starts the program and waits for its one window to show the panel page:
    `program, page, window = start_on_panel()`; the arguments are those of `ostrelka`."""
    def start(*arguments, environment=None):
        since = panel.last_seq()
        program = ostrelka(*arguments, environment=environment)
        page = panel.wait_load(url=panel.panel_url("/panel"), seq=lambda seq: seq > since)
        [window] = program.wait_windows(x11, 1)
        return OnPanel(program, page, window)
    return start
