"""The development panel as a test fixture: starts it, and speaks its control channel over the
Unix socket in its state folder (reachable from any network namespace)."""

import base64
import fcntl
import http.client
import json
import os
import signal
import socket
import subprocess
from pathlib import Path
from urllib.parse import urlsplit

from .lifetime import PYTHON, die_with_parent
from .waiting import wait_for

REPOSITORY = Path(__file__).resolve().parents[3]
# Port 443 of a network namespace's loopback is one for everybody in it: test runs from other build
# folders wait for it here (CTest's resource lock only orders the tests of one ctest run). Runs in
# network namespaces of their own have ports of their own.
PORT_LOCK = Path(f"/tmp/ostrelka-e2e-port-443-{os.stat('/proc/self/ns/net').st_ino}.lock")
PORT_LOCK_WAIT_SECONDS = 1800
DEV_PANEL = REPOSITORY / "tools" / "dev-panel" / "dev_panel.py"


class _UnixConnection(http.client.HTTPConnection):
    def __init__(self, path):
        super().__init__("localhost", timeout=60)
        self._path = path

    def connect(self):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(self.timeout)
        self.sock.connect(self._path)


def _matches(event, criteria):
    for key, expected in criteria.items():
        if key == "path":
            actual = urlsplit(event.get("url", "")).path
        else:
            actual = event.get(key)
        if callable(expected) and not isinstance(expected, type):
            if not expected(actual):
                return False
        elif actual != expected:
            return False
    return True


def take_port_lock():
    lock = open(PORT_LOCK, "a")
    def taken():
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False
    wait_for(taken, f"port 443, held by another test run ({PORT_LOCK})",
             timeout=PORT_LOCK_WAIT_SECONDS, interval=0.5)
    # Someone outside the harness (scripts/run-dev, say) may still be listening there.
    wait_for(lambda: not _listening(443), "port 443 to be free", timeout=PORT_LOCK_WAIT_SECONDS,
             interval=0.5)
    return lock


def _listening(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


class PanelControl:
    """A running development panel as its ready.json describes it, and its control channel."""

    def __init__(self, ready):
        self.ready = ready
        self.ca_path = Path(ready["ca"])
        self.ports = ready["ports"]
        self.hosts = ready["hosts"]
        self.panel_root = f"https://{self.hosts['panel']}"

    # The control channel.
    def _call(self, method, path, body=None):
        connection = _UnixConnection(self.ready["control_socket"])
        try:
            payload = None if body is None else json.dumps(body).encode()
            headers = {"Content-Type": "application/json"} if payload is not None else {}
            connection.request(method, path, payload, headers)
            response = connection.getresponse()
            answer = json.loads(response.read() or b"null")
            if response.status != 200:
                raise RuntimeError(f"dev panel {path}: {response.status} {answer}")
            return answer
        finally:
            connection.close()

    def reset(self):
        self._call("POST", "/_control/reset", {})

    def events(self, since=0, **criteria):
        """Events pages reported, oldest first, that match every criterion. A criterion compares a
        field for equality or calls a predicate on it; `path` compares the page URL's path."""
        return [event for event in self._call("GET", f"/_control/events?since={since}")
                if _matches(event, criteria)]

    def last_seq(self):
        """The number of the newest event so far (0 for none): `since=` for what comes after."""
        return max((event["seq"] for event in self.events()), default=0)

    def wait_event(self, since=0, timeout=30, **criteria):
        """The first event matching the criteria, waiting for it to arrive."""
        def first():
            found = self.events(since, **criteria)
            return found[0] if found else None
        return wait_for(first, lambda: f"an event {criteria}; events so far: {self.events(since)}",
                        timeout)

    def wait_load(self, timeout=30, **criteria):
        """The load event of a top-level page matching the criteria (for example url= or path=)."""
        return self.wait_event(timeout=timeout, tur="yuklendi", cerceve=False, **criteria)

    def requests(self, since=0, **criteria):
        return [entry for entry in self._call("GET", f"/_control/requests?since={since}")
                if all(entry.get(key) == value for key, value in criteria.items())]

    def run(self, page, script, timeout=30):
        """Runs `script` (the body of an async function that has invoke(name, args) and
        rapor(event)) in a page and returns its result event (`ok`, `value` or `error`). `page` is
        a load event, or a target: {"page"?, "url"?, "path"?, "host"?}."""
        target = {"page": page["sayfa"]} if "sayfa" in page else page
        command = self._call("POST", "/_control/command", {"target": target, "script": script})["id"]
        return self.wait_event(timeout=timeout, tur="sonuc", komut=command)

    def invoke(self, page, command, args=None, timeout=30):
        """Calls a bridge command from a page: {"ok": True, "value": ...} or {"ok": False, "error": ...}."""
        script = f"return await invoke({json.dumps(command)}, {json.dumps(args)});"
        result = self.run(page, script, timeout)
        if not result["ok"]:
            raise RuntimeError(f"the script failed in the page: {result['error']}")
        return result["value"]

    def navigate(self, page, url, timeout=30):
        """Makes a page go to `url` (as its own script would) and answers the new page's load event."""
        events = self.events()
        since = events[-1]["seq"] if events else 0
        self.run(page, f"setTimeout(() => location.assign({json.dumps(url)}), 0);", timeout)
        return self.wait_event(since=since, timeout=timeout, tur="yuklendi", cerceve=False, url=url)

    def element_center(self, page, element_id):
        """Where to click an element, in the page's viewport: (x, y, viewport width, height)."""
        script = (f"const r = document.getElementById({json.dumps(element_id)}).getBoundingClientRect();"
                  " return [r.x + r.width / 2, r.y + r.height / 2, innerWidth, innerHeight];")
        result = self.run(page, script)
        if not result["ok"]:
            raise RuntimeError(result["error"])
        return result["value"]

    def set_response(self, host, path, status=200, body=None, body_bytes=None,
                     content_type="application/json", headers=None, drop=False, delay=0,
                     stream_seconds=0, hide_length=False, cut_after=None, cut_times=-1):
        """Makes host+path answer this way until the next reset. `body` may be text or a JSON value;
        `delay` holds the answer back for that many seconds; `stream_seconds` sends a 200 answer's
        body evenly over that many seconds, without its length when `hide_length`; `cut_after`
        announces the whole body but drops the connection after that many bytes, for the first
        `cut_times` requests (all of them when negative)."""
        response = {"status": status, "content_type": content_type, "headers": headers or {},
                    "drop": drop, "delay": delay, "stream_seconds": stream_seconds,
                    "hide_length": hide_length, "cut_after": cut_after, "cut_times": cut_times}
        if body_bytes is not None:
            response["body_base64"] = base64.b64encode(body_bytes).decode()
        elif body is not None:
            response["body"] = body if isinstance(body, str) else json.dumps(body)
        self._call("POST", "/_control/response", {"host": host, "path": path, "response": response})

    def refuse_connections(self, refusing):
        """While on, every connection to the panel's ports is reset at once, as when it is down."""
        self._call("POST", "/_control/refuse", {"on": refusing})

    def hang(self, *host_roles):
        """The servers of these hosts ("panel", "update", "website") take connections and never
        answer them, until the next reset."""
        self._call("POST", "/_control/hang", {"hosts": [self.hosts[role] for role in host_roles]})

    def add_package(self, name, content=None, version="0.0.0", key="development",
                    trusted_comment=None, legacy=False):
        """Signs and serves a package; answers url, signature (as a manifest carries it) and minisig.
        Without `content` the package is a minimal Debian package of `version`."""
        body = {"name": name, "version": version, "key": key, "legacy": legacy}
        if content is not None:
            body["content_base64"] = base64.b64encode(content).decode()
        if trusted_comment is not None:
            body["trusted_comment"] = trusted_comment
        return self._call("POST", "/_control/package", body)

    # Addresses.
    def panel_url(self, path):
        return self.panel_root + path

    def url(self, host_role, path, scheme="https", port_name="https"):
        """An address on one of the panel's hosts ("panel", "update", "website") and ports."""
        port = self.ports[port_name]
        default = {"https": 443, "http": 80}[scheme]
        return f"{scheme}://{self.hosts[host_role]}{'' if port == default else ':' + str(port)}{path}"


class DevPanel(PanelControl):
    """One development panel started for the tests. `wrapper` prefixes its command (for a network
    namespace)."""

    def __init__(self, state: Path, wrapper=(), port=443):
        self.state = state
        state.mkdir(parents=True, exist_ok=True)
        # A panel inside its own network namespace has a loopback of its own.
        self._port_lock = take_port_lock() if port == 443 and not wrapper else None
        self._log = open(state / "dev-panel.log", "wb")
        # Started through sudo, the panel would go on as the user who ran sudo, who cannot write
        # the state folder made here.
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith("SUDO_")}
        self.process = subprocess.Popen(
            [*wrapper, PYTHON, str(DEV_PANEL), "--state", str(state), "--port", str(port)],
            env=environment, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        ready = state / "ready.json"
        wait_for(lambda: ready.exists() or self.process.poll() is not None, "the development panel")
        if self.process.poll() is not None:
            raise RuntimeError("the development panel did not start:\n"
                               + (state / "dev-panel.log").read_text(errors="replace"))
        super().__init__(json.loads(ready.read_text()))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()
        if self._port_lock is not None:
            self._port_lock.close()
