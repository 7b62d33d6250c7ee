#!/usr/bin/python3
"""HTTPS server on loopback for the update tests, with a throwaway CA that only the tests trust.

Usage: https_server.py DIR. Writes DIR/ca.pem and then DIR/port. Every request looks up its path
in DIR/routes.json, {"/path": {"status": 200, "body": "text" | "body_file": "path",
"headers": {...}, "truncate": true, "pause_after": bytes, "pause": seconds, "trickle": seconds}},
and is logged as one JSON line in DIR/requests.jsonl.
"""
import datetime
import ipaddress
import json
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def make_certificates(folder):
    now = datetime.datetime.now(datetime.timezone.utc)
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "update tests CA")])
    ca = (x509.CertificateBuilder().subject_name(ca_name).issuer_name(ca_name)
          .public_key(ca_key.public_key()).serial_number(x509.random_serial_number())
          .not_valid_before(now - datetime.timedelta(days=1))
          .not_valid_after(now + datetime.timedelta(days=2))
          .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
          .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False),
                         critical=True)
          .sign(ca_key, hashes.SHA256()))
    key = ec.generate_private_key(ec.SECP256R1())
    leaf = (x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")]))
            .issuer_name(ca_name).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([
                x509.IPAddress(ipaddress.ip_address("127.0.0.1")), x509.DNSName("localhost")]),
                critical=False)
            .sign(ca_key, hashes.SHA256()))
    pem = serialization.Encoding.PEM
    with open(os.path.join(folder, "server.pem"), "wb") as out:
        out.write(leaf.public_bytes(pem))
        out.write(key.private_bytes(pem, serialization.PrivateFormat.PKCS8,
                                    serialization.NoEncryption()))
    with open(os.path.join(folder, "ca.pem"), "wb") as out:
        out.write(ca.public_bytes(pem))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        folder = self.server.folder
        with open(os.path.join(folder, "requests.jsonl"), "a") as log:
            log.write(json.dumps({"path": self.path, "accept": self.headers.get("Accept"),
                                  "user_agent": self.headers.get("User-Agent")}) + "\n")
        try:
            with open(os.path.join(folder, "routes.json")) as routes_file:
                route = json.load(routes_file).get(self.path)
        except FileNotFoundError:
            route = None
        if route is None:
            route = {"status": 404, "body": "no route"}
        if "body_file" in route:
            with open(route["body_file"], "rb") as body_file:
                body = body_file.read()
        else:
            body = route.get("body", "").encode()
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if route.get("no_length"):
            # The body's end is the connection's end.
            self.send_header("Connection", "close")
            self.close_connection = True
            self.ends_with_close_notify = True
        elif route.get("status") != 204:
            # A truncated body promises more than it sends, then the connection drops.
            self.send_header("Content-Length", str(len(body) + (1000 if route.get("truncate") else 0)))
        self.end_headers()
        if route.get("status") != 204:
            self.write_body(body, route)
        if route.get("truncate"):
            self.close_connection = True

    # A body whose end is the connection's end closes TLS as a server must (close_notify), so
    # that the client can tell that end from a cut; OpenSSL 3.5 takes a plain close for a cut.
    def finish(self):
        super().finish()
        if getattr(self, "ends_with_close_notify", False):
            try:
                self.connection.settimeout(5)
                self.connection.unwrap()
            except (OSError, ssl.SSLError):
                pass

    # A body can stop for a while after some bytes, or arrive one byte at a time.
    def write_body(self, body, route):
        if "trickle" in route:
            for byte in body:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(route["trickle"])
            return
        split = route.get("pause_after", len(body))
        self.wfile.write(body[:split])
        self.wfile.flush()
        if split < len(body):
            time.sleep(route.get("pause", 0))
            self.wfile.write(body[split:])


def main():
    folder = sys.argv[1]
    make_certificates(folder)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.folder = folder
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(folder, "port.tmp"), "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
