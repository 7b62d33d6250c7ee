#!/usr/bin/python3
"""The development panel: plays the panel host, the update host and the website on loopback over
HTTPS with a throwaway certificate authority, and records what the pages report for tests.

    tools/dev-panel/dev_panel.py --state DIR [--port 443]

When it listens it writes DIR/ready.json with its ports, the CA's path and the control socket
(DIR/control.sock, the test API over plain HTTP on a Unix socket).
"""

import argparse
import json
import signal
import ssl
import sys
import threading
from pathlib import Path

import certificates
import control
import server
import updates


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state", required=True, type=Path,
                        help="folder for the CA, the certificate and ready.json")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=443, help="the HTTPS port of every host")
    parser.add_argument("--alt-port", type=int, default=0,
                        help="a second HTTPS port (0: any free port), for pages off the default port")
    parser.add_argument("--http-port", type=int, default=0,
                        help="a plain HTTP port (0: any free port), for pages over http")
    parser.add_argument("--panel-host", default="panel.localhost")
    parser.add_argument("--update-host", default="guncelleme.localhost")
    parser.add_argument("--website-host", default="www.localhost")
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    arguments.state.mkdir(parents=True, exist_ok=True)
    (arguments.state / "ready.json").unlink(missing_ok=True)
    hosts = server.Hosts(arguments.panel_host, arguments.update_host, arguments.website_host)

    paths = certificates.make_certificates(arguments.state, hosts.all())
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(paths["certificate"], paths["key"])

    shared = (hosts, control.Control(), updates.PackageStore(arguments.state))
    control_socket = arguments.state / "control.sock"
    control_socket.unlink(missing_ok=True)
    try:
        listeners = {
            "https": server.DevPanelServer((arguments.address, arguments.port), tls, *shared),
            "https_alt": server.DevPanelServer((arguments.address, arguments.alt_port), tls, *shared),
            "http": server.DevPanelServer((arguments.address, arguments.http_port), None, *shared),
            "control": server.ControlSocketServer(control_socket, *shared),
        }
    except OSError as error:
        sys.exit(f"dev panel: cannot listen: {error}"
                 + ("\n(ports below 1024 need root or net.ipv4.ip_unprivileged_port_start)"
                    if error.errno == 13 else ""))
    for listener in listeners.values():
        listener.panel_port = listeners["https"].port
        threading.Thread(target=listener.serve_forever, daemon=True).start()

    ports = {name: listeners[name].port for name in ("https", "https_alt", "http")}
    ready = {"ports": ports, "ca": str(paths["ca"]), "control_socket": str(control_socket),
             "hosts": vars(hosts)}
    (arguments.state / "ready.tmp").write_text(json.dumps(ready, indent=2))
    (arguments.state / "ready.tmp").rename(arguments.state / "ready.json")

    print(f"dev panel: https://{hosts.panel}{'' if ports['https'] == 443 else ':' + str(ports['https'])}/panel"
          f" (update host {hosts.update}, website {hosts.website});"
          f" also https on port {ports['https_alt']} and http on port {ports['http']}", flush=True)
    print(certificates.trust_instructions(paths["ca"]), flush=True)

    stop = threading.Event()
    for signal_number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signal_number, lambda *_: stop.set())
    stop.wait()
    for listener in listeners.values():
        listener.shutdown()
        listener.server_close()


if __name__ == "__main__":
    main()
