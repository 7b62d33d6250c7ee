"""An office network: the development panel and a real proxy (Debian's squid) sit in one network
namespace, the program in another joined to it by a veth link. The panel's host names resolve only
in the office (a hosts file of its own), so the program reaches them through the proxy or not at
all. Needs root."""

import os
import shutil
import subprocess
import tempfile
import uuid
from pathlib import Path

from .lifetime import die_with_parent
from .peers import PeerUnavailable, log_tail, require_program, require_root
from .waiting import wait_for

OFFICE_ADDRESS, DESK_ADDRESS = "10.231.78.1", "10.231.78.2"
RELAY = Path(__file__).with_name("relay.py")


def _ip(*arguments):
    subprocess.run(["ip", *arguments], check=True, capture_output=True)


class _Namespace:
    def __init__(self, name):
        self.name = name
        self._x11 = None

    def keep_display(self, display, folder: Path):
        """Programs here reach the test's X server through a relay to its abstract socket. In a
        network namespace only the socket's file in /tmp/.X11-unix is reachable, and that file is
        not safe there: an X server of another test run in a PID namespace of its own takes the
        display number for a free one and replaces or removes the file."""
        number = display.lstrip(":").split(".")[0]
        sockets = Path(tempfile.mkdtemp(prefix="ostrelka-x11-", dir="/tmp"))
        os.chmod(sockets, 0o1777)
        # Started here, in the namespace of the test and its X server.
        self._x11 = (sockets, _Helper((), folder, [
            RELAY, f"unix:{sockets}/X{number}", f"abstract:/tmp/.X11-unix/X{number}", folder],
            "the relay to the X server"))

    @property
    def wrapper(self):
        enter = ("ip", "netns", "exec", self.name)
        if self._x11 is None:
            return enter
        return (*enter, "sh", "-c", 'mount --bind "$0" /tmp/.X11-unix && exec "$@"',
                str(self._x11[0]))

    def remove(self):
        subprocess.run(["ip", "netns", "del", self.name], capture_output=True)
        if self._x11 is not None:
            self._x11[1].stop()
            shutil.rmtree(self._x11[0], ignore_errors=True)


class OfficeNetwork:
    """`office` holds the panel and the proxy, `desk` the program (`desk.wrapper`)."""

    def __init__(self, host_names):
        require_root("a network namespace")
        tag = uuid.uuid4().hex[:6]
        self.office, self.desk = _Namespace(f"ostrelka-office-{tag}"), _Namespace(f"ostrelka-desk-{tag}")
        self._hosts_folder = Path("/etc/netns") / self.office.name
        for namespace in (self.office, self.desk):
            _ip("netns", "add", namespace.name)
            _ip("-n", namespace.name, "link", "set", "lo", "up")
        _ip("-n", self.office.name, "link", "add", f"of{tag}", "type", "veth", "peer", "name",
            f"dk{tag}", "netns", self.desk.name)
        _ip("-n", self.office.name, "addr", "add", f"{OFFICE_ADDRESS}/24", "dev", f"of{tag}")
        _ip("-n", self.desk.name, "addr", "add", f"{DESK_ADDRESS}/24", "dev", f"dk{tag}")
        _ip("-n", self.office.name, "link", "set", f"of{tag}", "up")
        _ip("-n", self.desk.name, "link", "set", f"dk{tag}", "up")
        # `ip netns exec` puts this file over /etc/hosts for the programs of the office.
        self._hosts_folder.mkdir(parents=True, exist_ok=True)
        (self._hosts_folder / "hosts").write_text(
            "127.0.0.1 localhost " + " ".join(host_names) + "\n")

    def remove(self):
        for namespace in (self.desk, self.office):
            namespace.remove()
        shutil.rmtree(self._hosts_folder, ignore_errors=True)


class Squid:
    """Debian's squid in the office, on OFFICE_ADDRESS:`port`, with Basic authentication when `user`
    is given (a wrong password gets 407 and the question again). `requests()` lists what it was
    asked, `tunnels()` the CONNECT requests."""

    def __init__(self, office: OfficeNetwork, user=None, password=None, port=8888):
        binary = require_program("squid", "squid")
        # It goes on as an unprivileged user, which must reach its logs and the password file:
        # a folder of its own outside the test's private one.
        folder = self.folder = Path(tempfile.mkdtemp(prefix="ostrelka-squid-"))
        os.chmod(folder, 0o777)
        self.port = port
        self.address = f"http://{OFFICE_ADDRESS}:{port}"
        self.access_log = folder / "access.log"
        lines = [f"http_port {OFFICE_ADDRESS}:{port}", f"pid_filename {folder}/squid.pid",
                 f"access_log stdio:{self.access_log}", f"cache_log {folder}/cache.log",
                 "cache deny all", "cache_mem 8 MB", "shutdown_lifetime 0 seconds",
                 "visible_hostname proxy.ofis.test"]
        if user is None:
            lines.append("http_access allow all")
        else:
            passwords = folder / "passwords"
            hashed = subprocess.run(["openssl", "passwd", "-apr1", password], check=True,
                                    capture_output=True, text=True).stdout.strip()
            passwords.write_text(f"{user}:{hashed}\n")
            passwords.chmod(0o644)
            lines += [f"auth_param basic program /usr/lib/squid/basic_ncsa_auth {passwords}",
                      "auth_param basic realm ofis", "acl office_users proxy_auth REQUIRED",
                      "http_access allow office_users", "http_access deny all"]
        config = folder / "squid.conf"
        config.write_text("\n".join(lines) + "\n")
        self._process = subprocess.Popen([*office.office.wrapper, binary, "-N", "-f", str(config)],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                                         preexec_fn=die_with_parent)

        def listening():
            if self._process.poll() is not None:
                raise PeerUnavailable(f"squid ended at start: {log_tail(folder / 'cache.log')}")
            return _listening(office.office, port)
        wait_for(listening, "squid to listen")

    def requests(self):
        """(method, target) of every request it answered, oldest first."""
        if not self.access_log.exists():
            return []
        fields = [line.split() for line in self.access_log.read_text(errors="replace").splitlines()]
        return [(entry[5], entry[6]) for entry in fields if len(entry) > 6]

    def tunnels(self):
        """The host:port of every CONNECT request, oldest first."""
        return [target for method, target in self.requests() if method == "CONNECT"]

    def stop(self):
        self._process.terminate()
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class _Helper:
    """A small program of the harness, in a namespace when given its `wrapper`, waited for until it
    is ready."""

    def __init__(self, wrapper, folder: Path, arguments, what):
        folder.mkdir(parents=True, exist_ok=True)
        self._process = subprocess.Popen(
            [*wrapper, "/usr/bin/python3", *map(str, arguments)],
            stdout=subprocess.DEVNULL, stderr=open(folder / "stderr", "w"),
            preexec_fn=die_with_parent)
        wait_for(lambda: (folder / "ready").exists() or self._process.poll() is not None, what)
        if self._process.poll() is not None:
            raise RuntimeError(f"{what} ended: {log_tail(folder / 'stderr')}")

    def stop(self):
        self._process.terminate()
        self._process.wait()


class DirectRoute:
    """The desk's direct way to the office's port 443 on loopback (where the development panel
    listens), for names the engine never sends to a proxy."""

    def __init__(self, office: OfficeNetwork, folder: Path, relay_port=4443):
        self._office_side = _Helper(office.office.wrapper, folder / "office", [
            RELAY, f"tcp:{OFFICE_ADDRESS}:{relay_port}", "tcp:127.0.0.1:443", folder / "office"],
            "the office's end of the direct route")
        self._desk_side = _Helper(office.desk.wrapper, folder / "desk", [
            RELAY, "tcp:127.0.0.1:443", f"tcp:{OFFICE_ADDRESS}:{relay_port}", folder / "desk"],
            "the desk's end of the direct route")

    def stop(self):
        self._desk_side.stop()
        self._office_side.stop()


class StaticSite:
    """Files served over plain http on a namespace's loopback (`url(name)`): a PAC file at the
    desk, an intranet page in the office."""

    def __init__(self, namespace, folder: Path, files: dict, host="127.0.0.1", port=8081):
        folder.mkdir(parents=True, exist_ok=True)
        for name, text in files.items():
            (folder / name).write_text(text)
        self._base = f"http://{host}:{port}/"
        self._process = subprocess.Popen(
            [*namespace.wrapper, "/usr/bin/python3", "-m", "http.server", "-b", "127.0.0.1",
             "-d", str(folder), str(port)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        wait_for(lambda: _listening(namespace, port), f"the site on port {port}")

    def url(self, name):
        return self._base + name

    def stop(self):
        self._process.terminate()
        self._process.wait()


def _listening(namespace, port):
    probe = subprocess.run([*namespace.wrapper, "ss", "-ltnH", f"sport = :{port}"],
                           capture_output=True, text=True)
    return bool(probe.stdout.strip())


def gnome_proxy_environment(home_config: Path, settings: dict):
    """The program's environment for a GNOME desktop whose proxy settings are `settings`
    ({"mode": "'manual'", "http/host": "'10.0.0.1'", …}, values in GVariant text): GSettings'
    key-file back end in the HOME, read by the program through GSettings as a desktop's dconf
    would be."""
    groups = {}
    for key, value in settings.items():
        group, _, name = ("system/proxy/" + key).rpartition("/")
        groups.setdefault(group, []).append(f"{name}={value}")
    keyfile = home_config / "glib-2.0" / "settings" / "keyfile"
    keyfile.parent.mkdir(parents=True, exist_ok=True)
    keyfile.write_text("".join(f"[{group}]\n" + "\n".join(lines) + "\n\n"
                               for group, lines in groups.items()))
    # What gnome-session sets, old names included.
    return {"GSETTINGS_BACKEND": "keyfile", "XDG_CURRENT_DESKTOP": "GNOME",
            "DESKTOP_SESSION": "gnome", "GNOME_DESKTOP_SESSION_ID": "this-is-deprecated"}
