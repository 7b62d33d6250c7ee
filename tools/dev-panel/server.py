"""The HTTP(S) request handler: dispatches by Host header to the panel, the update host and the
website, and carries the test control channel on every host."""

import base64
import binascii
import hmac
import socket
import json
import ssl
import struct
import subprocess
import time
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from socketserver import ThreadingUnixStreamServer
from urllib.parse import parse_qs, urlsplit

import pages
import updates

MAX_BODY_BYTES = 64 * 1024 * 1024
QUIET_PREFIXES = ("/_olay", "/_komut", "/_control/")


class Hosts:
    def __init__(self, panel, update, website):
        self.panel, self.update, self.website = panel, update, website

    def all(self):
        return [self.panel, self.update, self.website]


class DevPanelServer(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False

    def __init__(self, address, tls_context, hosts, control, packages):
        super().__init__(address, DevPanelHandler)
        self.tls_context, self.hosts, self.control, self.packages = tls_context, hosts, control, packages
        self.scheme = "https" if tls_context else "http"
        self.port = self.server_address[1]

    def get_request(self):
        connection, address = super().get_request()
        if self.control.refusing():
            # Reset at once, as a stopped server's port answers.
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            connection.close()
            raise OSError("connections are refused on purpose")
        if self.tls_context is None:
            return connection, address
        # The handshake runs in the handler's thread, so one stuck client never blocks accept().
        return self.tls_context.wrap_socket(connection, server_side=True,
                                            do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass  # a page that navigates away drops its connection; that is normal here


class ControlSocketServer(ThreadingUnixStreamServer):
    """The same handler on a Unix socket, so tests reach the control channel from any network
    namespace (a test that takes the network away runs the panel inside its own namespace)."""

    daemon_threads = True
    block_on_close = False
    tls_context = None
    scheme = "unix"
    port = None

    def __init__(self, path, hosts, control, packages):
        super().__init__(str(path), DevPanelHandler)
        self.hosts, self.control, self.packages = hosts, control, packages

    def handle_error(self, request, client_address):
        pass


class DevPanelHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OstrelkaDevPanel"

    def address_string(self):
        return str(self.client_address)

    def setup(self):
        super().setup()
        if isinstance(self.connection, ssl.SSLSocket):
            self.connection.settimeout(30)
            self.connection.do_handshake()
            self.connection.settimeout(None)

    def log_message(self, format, *args):
        pass

    # Plumbing.
    @property
    def host(self):
        header = (self.headers.get("Host") or "").lower()
        if header.startswith("["):
            return header.split("]", 1)[0] + "]"
        return header.split(":", 1)[0]

    def _send(self, status, body=b"", content_type="text/plain; charset=utf-8", headers=None):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _send_slowly(self, body, seconds, content_type, headers=None, hide_length=False):
        """Streams `body` evenly over about `seconds`, for clients that show progress. Without its
        length the body ends when the connection closes."""
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", content_type)
        if hide_length:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD":
            return
        steps = max(1, int(seconds * 20))
        size = -(-len(body) // steps)
        for start in range(0, len(body), size):
            self.wfile.write(body[start:start + size])
            self.wfile.flush()
            time.sleep(seconds / steps)
        if hide_length:
            self._end_tls()

    def _end_tls(self):
        """Ends TLS with its close_notify, by which a client knows that a body the connection's
        end delimits came whole: newer OpenSSL takes a bare end for a cut."""
        if not isinstance(self.connection, ssl.SSLSocket):
            return
        self.connection.settimeout(5)
        try:
            self.connection.unwrap()
        except OSError:
            pass  # the client went first, or answers no close_notify of its own

    def _send_cut(self, body, sent_bytes, canned):
        """Announces the whole body, sends its first bytes and drops the connection, as a network
        that fails under a download does."""
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", canned.get("content_type", "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        for name, value in (canned.get("headers") or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body[:sent_bytes])
        self.wfile.flush()
        self.close_connection = True
        self.connection.shutdown(socket.SHUT_RDWR)

    def _send_json(self, value, status=HTTPStatus.OK):
        self._send(status, json.dumps(value, ensure_ascii=False), "application/json")

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY_BYTES:
            raise ValueError("body too large")
        return self.rfile.read(length)

    def _read_json(self):
        body = self._read_body()
        value = json.loads(body or b"{}")
        if not isinstance(value, dict):
            raise ValueError("a JSON object is expected")
        return value

    def _log(self, url):
        if not url.path.startswith(QUIET_PREFIXES):
            self.server.control.log_request({
                "method": self.command, "scheme": self.server.scheme, "host": self.host,
                "port": self.server.port, "path": url.path, "query": url.query,
                "headers": {name.lower(): value for name, value in self.headers.items()},
            })

    # Entry points.
    def do_GET(self):
        self._dispatch()

    def do_HEAD(self):
        self._dispatch()

    def do_POST(self):
        self._dispatch()

    def _dispatch(self):
        url = urlsplit(self.path)
        self._log(url)
        try:
            if url.path.startswith("/_control/"):
                return self._control(url)
            if url.path == "/_olay" and self.command == "POST":
                return self._page_event()
            if url.path == "/_komut":
                return self._page_command(url)
            canned = self.server.control.response_for(self.host, url.path)
            if canned is not None:
                return self._canned(canned)
            if self.command == "POST":
                self._read_body()
            return self._route(url)
        except (ValueError, KeyError, TypeError, binascii.Error, subprocess.CalledProcessError) as error:
            self._send_json({"error": str(error)}, HTTPStatus.BAD_REQUEST)

    def _route(self, url):
        hosts, path = self.server.hosts, url.path
        if path.startswith("/paket/") and self.host in (hosts.update, hosts.website):
            return self._package(path.removeprefix("/paket/"))
        if self.host == hosts.update:
            if path == "/guncelleme.json":
                return self._send(HTTPStatus.NO_CONTENT)
            return self._send(HTTPStatus.NOT_FOUND, "yok\n")
        if self.host == hosts.website and path == "/indir/guncelleme.json":
            return self._send(HTTPStatus.NO_CONTENT)
        if path == "/favicon.ico":
            return self._send(HTTPStatus.NOT_FOUND)
        if path == "/":
            return self._send(HTTPStatus.FOUND, headers={"Location": "/panel"})
        if path == pages.SIGN_IN_REDIRECT_PATH:
            return self._send(HTTPStatus.FOUND, headers={"Location": pages.GOOGLE_SIGN_IN})
        if path == "/indir/rapor.pdf":
            return self._send(HTTPStatus.OK, pages.REPORT_PDF, "application/pdf",
                              {"Content-Disposition": 'attachment; filename="rapor.pdf"'})
        if path == pages.SLOW_DOWNLOAD_PATH:
            query = parse_qs(url.query)
            size = min(int(query.get("bayt", [pages.SLOW_DOWNLOAD_BYTES])[0]), MAX_BODY_BYTES)
            seconds = min(float(query.get("saniye", [pages.SLOW_DOWNLOAD_SECONDS])[0]), 120.0)
            return self._send_slowly(pages.slow_download_body(size), seconds,
                                     "application/octet-stream",
                                     {"Content-Disposition": 'attachment; filename="yavas.bin"'},
                                     hide_length=query.get("boyut") == ["gizli"])
        if path == "/indir/adsiz":
            return self._send(HTTPStatus.OK, pages.UNNAMED_DOWNLOAD, "application/octet-stream",
                              {"Content-Disposition": "attachment"})
        if path == pages.PROTECTED_PATH and not self._authorized():
            return self._send(HTTPStatus.UNAUTHORIZED, pages.render_unauthorized(),
                              "text/html; charset=utf-8",
                              {"WWW-Authenticate": f'Basic realm="{pages.PROTECTED_REALM}", charset="UTF-8"'})
        panel_root = f"https://{hosts.panel}"
        website_root = f"https://{hosts.website}"
        self._send(HTTPStatus.OK, pages.render_page(path, panel_root, website_root),
                   "text/html; charset=utf-8")

    def _authorized(self):
        """Whether the request carries the protected page's basic credentials."""
        scheme, _, encoded = (self.headers.get("Authorization") or "").partition(" ")
        if scheme.lower() != "basic":
            return False
        try:
            given = base64.b64decode(encoded.strip(), validate=True)
        except binascii.Error:
            return False
        expected = f"{pages.PROTECTED_USER}:{pages.PROTECTED_PASSWORD}".encode()
        return hmac.compare_digest(given, expected)

    def _package(self, name):
        content = self.server.packages.get(name)
        if content is None:
            return self._send(HTTPStatus.NOT_FOUND, "paket yok\n")
        self._send(HTTPStatus.OK, content, "application/octet-stream")

    def _canned(self, canned):
        time.sleep(canned.get("delay", 0))  # a slow server, for answers that arrive late
        if canned.get("drop"):
            self.close_connection = True
            self.connection.close()
            return
        if "body_base64" in canned:
            body = base64.b64decode(canned["body_base64"], validate=True)
        else:
            body = canned.get("body", "").encode()
        cut_times = canned.get("cut_times", -1)
        if canned.get("cut_after") is not None and (cut_times < 0 or canned["served"] <= cut_times):
            return self._send_cut(body, int(canned["cut_after"]), canned)
        if canned.get("stream_seconds"):
            return self._send_slowly(body, float(canned["stream_seconds"]),
                                     canned.get("content_type", "application/json"),
                                     canned.get("headers"), bool(canned.get("hide_length")))
        self._send(int(canned.get("status", 200)), body,
                   canned.get("content_type", "application/json"), canned.get("headers"))

    # What pages report and fetch.
    def _page_event(self):
        event = self._read_json()
        event["origin_scheme"] = self.server.scheme
        event["origin_port"] = self.server.port
        self.server.control.add_event(event)
        self._send(HTTPStatus.NO_CONTENT)

    def _page_command(self, url):
        query = parse_qs(url.query)
        page_id = query.get("sayfa", [""])[0]
        page_url = query.get("url", [""])[0]
        page_path = urlsplit(page_url).path
        command = self.server.control.take_command(page_id, page_url, page_path, self.host)
        if command is None:
            return self._send(HTTPStatus.NO_CONTENT)
        self._send_json({"id": command["id"], "script": command["script"]})

    # The test API.
    def _control(self, url):
        control, packages = self.server.control, self.server.packages
        query = parse_qs(url.query)
        since = int(query.get("since", ["0"])[0])
        action = url.path.removeprefix("/_control/")
        if action == "events" and self.command == "GET":
            return self._send_json(control.events_since(since))
        if action == "requests" and self.command == "GET":
            return self._send_json(control.requests_since(since))
        if self.command != "POST":
            return self._send_json({"error": "unknown control call"}, HTTPStatus.NOT_FOUND)
        body = self._read_json()
        if action == "command":
            target = body["target"]
            if not isinstance(target, dict) or not target:
                raise ValueError("a command needs a target: page, url, path and/or host")
            return self._send_json({"id": control.enqueue_command(target, body["script"])})
        if action == "hang":
            control.set_hanging(body["hosts"])
            return self._send_json({})
        if action == "refuse":
            control.set_refusing(bool(body["on"]))
            return self._send_json({})
        if action == "response":
            control.set_response(body["host"], body["path"], body["response"])
            return self._send_json({})
        if action == "package":
            if "content_base64" in body:
                content = base64.b64decode(body["content_base64"], validate=True)
            else:
                content = updates.debian_package_bytes(body.get("version", "0.0.0"))
            added = packages.add(body["name"], content, body.get("key", updates.DEVELOPMENT_KEY),
                                 body.get("trusted_comment"), bool(body.get("legacy", False)))
            port = self.server.panel_port
            origin = f"https://{self.server.hosts.update}" + ("" if port == 443 else f":{port}")
            added["url"] = f"{origin}/paket/{body['name']}"
            return self._send_json(added)
        if action == "reset":
            control.reset()
            packages.clear()
            return self._send_json({})
        self._send_json({"error": "unknown control call"}, HTTPStatus.NOT_FOUND)
