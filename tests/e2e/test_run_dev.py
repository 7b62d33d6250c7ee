"""`scripts/run-dev` as people run it, with a development build's program. An ordinary user made
for this test, whose only sudo right is to start the development panel: the panel binds port 443
as root and goes on as that user, the program runs as that user with the web engine's sandbox on,
shows the panel page, and its updater reaches the development update host through the CA that the
panel left in the user's cache folder. Root: the same without sudo and without the sandbox, and
Ctrl+C ends it all."""

import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path

import pytest

from harness import PanelControl, X11, program_version, take_port_lock, wait_for
from harness.dev_panel import REPOSITORY
from harness.lifetime import die_with_parent

USER = "ostrelka-run-dev"
# sudo reads no file in sudoers.d whose name holds a dot.
SUDOERS = Path("/etc/sudoers.d/ostrelka-run-dev-e2e")

pytestmark = pytest.mark.skipif(os.geteuid() != 0, reason="making a user takes root")


def development_program():
    program = Path(os.environ.get("OSTRELKA_DEV_PROGRAM", "/nonexistent"))
    if not program.is_file():
        pytest.fail(f"no development build's program at {program}; build one with"
                    " `cmake -S . -B build-dev -G Ninja && cmake --build build-dev --target ostrelka`"
                    " and set OSTRELKA_DEV_PROGRAM (scripts/test does both)")
    return program


def remove_user():
    try:
        account = pwd.getpwnam(USER)
    except KeyError:
        account = None
    if account is not None:
        for pid in processes_of(account.pw_uid):
            kill(pid)
        subprocess.run(["userdel", "--force", "--remove", USER], capture_output=True)
    SUDOERS.unlink(missing_ok=True)
    # Qt's runtime folder for a user without XDG_RUNTIME_DIR, as this one is.
    shutil.rmtree(f"/tmp/runtime-{USER}", ignore_errors=True)


def status_of(pid):
    """The fields of /proc/PID/status, or None once the process has gone."""
    try:
        lines = Path(f"/proc/{pid}/status").read_text().splitlines()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return dict(line.split(":\t", 1) for line in lines if ":\t" in line)


def running(pid):
    status = status_of(pid)
    return status is not None and not status["State"].startswith("Z")


def ids(pid, field):
    status = status_of(pid)
    return None if status is None else {int(value) for value in status[field].split()}


def processes_of(uid):
    return [int(entry.name) for entry in Path("/proc").iterdir()
            if entry.name.isdigit() and ids(entry.name, "Uid") == {uid}]


def descendants(root):
    parents = {}
    for entry in Path("/proc").iterdir():
        status = status_of(entry.name) if entry.name.isdigit() else None
        if status is not None:
            parents[int(entry.name)] = int(status["PPid"])
    found, frontier = [], [root]
    while frontier:
        children = [pid for pid, parent in parents.items() if parent in frontier]
        found += children
        frontier = children
    return found


def command_line(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    except (FileNotFoundError, ProcessLookupError):
        return []


def user_namespace(pid):
    try:
        return os.readlink(f"/proc/{pid}/ns/user")
    except (FileNotFoundError, ProcessLookupError):
        return None


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


@pytest.fixture
def workspace():
    """A root-owned copy of what run-dev needs and the program, readable by all and writable by
    root alone, so the sudo rule below grants no more than starting the panel."""
    program = development_program()
    folder = Path(tempfile.mkdtemp(prefix="ostrelka-run-dev-", dir="/tmp"))  # not a private TMPDIR
    folder.chmod(0o755)
    (folder / "scripts").mkdir()
    shutil.copy2(REPOSITORY / "scripts" / "run-dev", folder / "scripts" / "run-dev")
    shutil.copytree(REPOSITORY / "tools" / "dev-panel", folder / "tools" / "dev-panel",
                    ignore=shutil.ignore_patterns("__pycache__"))
    (folder / "program").mkdir()
    for name in ("ostrelka", "ostrelka-shell"):
        shutil.copy2(program.parent / name, folder / "program" / name)
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


class Runner:
    """Who runs run-dev: the command prefix, the HOME, the ids and whether the sandbox is on."""

    def __init__(self, prefix, home, uid, gid, sandboxed):
        self.prefix, self.home, self.uid, self.gid, self.sandboxed = prefix, home, uid, gid, sandboxed


@pytest.fixture
def runner(request, workspace):
    home = workspace / "home"
    if request.param == "root":
        home.mkdir()
        yield Runner([], home, 0, 0, sandboxed=False)
        return
    remove_user()  # a run that died may have left it
    subprocess.run(["useradd", "--create-home", "--home-dir", str(home), "--shell", "/bin/bash",
                    "--user-group", USER], check=True)
    SUDOERS.write_text(f"{USER} ALL=(root) NOPASSWD: {workspace}/tools/dev-panel/dev_panel.py *\n")
    SUDOERS.chmod(0o440)
    subprocess.run(["visudo", "-c", "-f", str(SUDOERS)], check=True, stdout=subprocess.DEVNULL)
    account = pwd.getpwnam(USER)
    yield Runner(["runuser", "-u", USER, "--"], home, account.pw_uid, account.pw_gid,
                 sandboxed=True)
    remove_user()


@pytest.fixture
def port_443():
    lock = take_port_lock()
    yield
    lock.close()


@pytest.mark.parametrize("runner, ending", [("ordinary user", "windows closed"),
                                             ("root", "interrupted")], indirect=["runner"])
def test_run_dev_shows_the_panel_and_reaches_the_update_host(workspace, runner, ending, port_443,
                                                             tmp_path):
    state = runner.home / ".cache" / "ostrelka-dev-panel"
    user = pwd.getpwuid(runner.uid).pw_name
    log = open(tmp_path / "run-dev.log", "wb")
    environment = {"HOME": str(runner.home), "USER": user, "LOGNAME": user, "LANG": "C.UTF-8",
                   "PATH": "/usr/local/bin:/usr/bin:/bin",
                   "OSTRELKA_PROGRAM": str(workspace / "program" / "ostrelka")}
    run_dev = subprocess.Popen(
        [*runner.prefix, "env", "-i", *(f"{k}={v}" for k, v in environment.items()),
         str(workspace / "scripts" / "run-dev")],
        cwd="/", stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
        start_new_session=True, preexec_fn=die_with_parent)

    def output():
        log.flush()
        panel_log = state / "dev-panel.log"
        return ((tmp_path / "run-dev.log").read_text(errors="replace")
                + (panel_log.read_text(errors="replace") if panel_log.exists() else ""))

    try:
        def program_pid():
            for pid in descendants(run_dev.pid):
                if command_line(pid)[:1] == [str(workspace / "program" / "ostrelka").encode()]:
                    return pid
            assert run_dev.poll() is None, f"run-dev ended:\n{output()}"
            return None
        program = wait_for(program_pid, lambda: f"the program to start; run-dev said:\n{output()}",
                           timeout=120)
        panel = PanelControl(json.loads((state / "ready.json").read_text()))
        page = panel.wait_load(url=panel.panel_url("/panel"), timeout=90)

        # The panel: bound port 443 as root, now the user's with every id.
        panel_pid = panel.ready["pid"]
        assert (ids(panel_pid, "Uid"), ids(panel_pid, "Gid")) == ({runner.uid}, {runner.gid})

        # The program and every helper of the web engine: the user's, none with root left.
        started = descendants(run_dev.pid)
        helpers = [pid for pid in started
                   if command_line(pid)[:1] == [b"/usr/lib/qt6/libexec/QtWebEngineProcess"]]
        assert helpers, [command_line(pid) for pid in started]
        for pid in started:
            assert ids(pid, "Uid") in ({runner.uid}, None), (pid, command_line(pid))
        if runner.sandboxed:
            # No helper runs with --no-sandbox, and the processes that hold the pages (forked by
            # the sandboxed zygote) live in a user namespace of their own.
            assert not [pid for pid in helpers if b"--no-sandbox" in command_line(pid)]
            own_namespace = user_namespace(program)
            assert [pid for pid in helpers if user_namespace(pid) not in (own_namespace, None)]

        # The updater trusts the development CA: the update host answers "nothing newer" (204).
        assert panel.invoke(page, "guncelle") == {"ok": True, "value": False}
        [check] = panel.requests(host=panel.hosts["update"], path="/guncelleme.json")
        assert check["headers"].get("user-agent") == f"ostrelka-updater/{program_version()}"

        # Closing the window ends the program, or Ctrl+C in the terminal ends run-dev and the
        # program; either way run-dev ends the panel, which is in a session of its own.
        if ending == "windows closed":
            x11 = X11(":" + (state / "display").read_text().split()[0])
            for window in x11.windows(pid=program):
                x11.close(window)
            assert run_dev.wait(60) == 0, output()
        else:
            os.killpg(run_dev.pid, signal.SIGINT)
            assert run_dev.wait(60) == 130, output()
        wait_for(lambda: not running(panel_pid) and not running(program),
                 "the panel and the program to end")
    finally:
        strays = descendants(run_dev.pid)
        if (state / "ready.json").exists():  # the panel is no descendant: it left run-dev's session
            panel_pid = json.loads((state / "ready.json").read_text())["pid"]
            if str(workspace).encode() in b" ".join(command_line(panel_pid)):
                strays.append(panel_pid)
        if run_dev.poll() is None:
            os.killpg(run_dev.pid, signal.SIGKILL)
            run_dev.wait()
        for pid in strays:
            kill(pid)
        log.close()
