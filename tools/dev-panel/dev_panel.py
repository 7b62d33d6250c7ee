#!/usr/bin/python3
"""The development panel: plays the panel host, the update host and the website on loopback over
HTTPS with a throwaway certificate authority, and records what the pages report for tests.

    tools/dev-panel/dev_panel.py --state DIR [--port 443] [--background]

When it listens it writes DIR/ready.json with its ports, the CA's path, the control socket
(DIR/control.sock, the test API over plain HTTP on a Unix socket) and its process id.

Port 443 is privileged. Started through sudo, the panel binds its ports as root and at once goes on
as the user who ran sudo (SUDO_UID, SUDO_GID): the state folder, the certificates and everything
it serves belong to that user.
"""

import sys

sys.dont_write_bytecode = True  # run as root, it must not leave root's files in the checkout

import argparse
import json
import os
import pwd
import signal
import ssl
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
    parser.add_argument("--background", action="store_true",
                        help="return once the panel listens and leave it running, its output in"
                             " DIR/dev-panel.log")
    return parser.parse_args()


def go_to_background():
    """Forks. The parent waits until the child reports that it listens and exits 0 then, or 1 if
    the child ended first (its error is on standard error). Returns the child's end of the pipe."""
    readable, writable = os.pipe()
    if os.fork() != 0:
        os.close(writable)
        with os.fdopen(readable, "rb") as report:
            os._exit(0 if report.read() == b"ok" else 1)
    os.close(readable)
    os.setsid()  # no terminal: the caller's Ctrl+C or hang-up is the caller's to pass on
    with open(os.devnull, "rb") as nothing:
        os.dup2(nothing.fileno(), 0)
    return writable


def report_ready(writable, log_path):
    """The panel listens: its output goes to the log from now on and the waiting parent ends."""
    with open(log_path, "ab") as log:
        os.dup2(log.fileno(), 1)
        os.dup2(log.fileno(), 2)
    try:
        os.write(writable, b"ok")
    except BrokenPipeError:
        os._exit(1)  # whoever started the panel stopped waiting for it
    os.close(writable)


def continue_as_sudo_user():
    """Started through sudo as root: from here on, the user who ran sudo, for good."""
    if os.geteuid() != 0 or "SUDO_UID" not in os.environ:
        return
    uid, gid = int(os.environ["SUDO_UID"]), int(os.environ["SUDO_GID"])
    if uid == 0:
        return
    user = pwd.getpwuid(uid)
    os.initgroups(user.pw_name, gid)
    os.setresgid(gid, gid, gid)
    os.setresuid(uid, uid, uid)
    os.environ.update(HOME=user.pw_dir, USER=user.pw_name, LOGNAME=user.pw_name)


def main():
    arguments = parse_arguments()
    ready_pipe = go_to_background() if arguments.background else None
    hosts = server.Hosts(arguments.panel_host, arguments.update_host, arguments.website_host)

    # Root binds the ports and does nothing else: the certificate the context serves, and the
    # hosts, control and packages the listeners serve, come below, after the switch to the user.
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)

    def bind(port, context):
        return server.DevPanelServer((arguments.address, port), context, None, None, None)

    try:
        listeners = {"https": bind(arguments.port, tls), "https_alt": bind(arguments.alt_port, tls),
                     "http": bind(arguments.http_port, None)}
    except OSError as error:
        sys.exit(f"dev panel: cannot listen: {error}"
                 + ("\n(ports below 1024 need root, for example through sudo, or"
                    " net.ipv4.ip_unprivileged_port_start)" if error.errno == 13 else ""))
    continue_as_sudo_user()

    arguments.state.mkdir(parents=True, exist_ok=True)
    (arguments.state / "ready.json").unlink(missing_ok=True)
    paths = certificates.make_certificates(arguments.state, hosts.all())
    tls.load_cert_chain(paths["certificate"], paths["key"])

    shared = (hosts, control.Control(), updates.PackageStore(arguments.state))
    # Runs in the handshake of each connection, in the connection's own thread.
    tls.sni_callback = lambda connection, host, context: shared[1].wait_while_hanging(host)
    for listener in listeners.values():
        listener.hosts, listener.control, listener.packages = shared
    control_socket = arguments.state / "control.sock"
    control_socket.unlink(missing_ok=True)
    try:
        listeners["control"] = server.ControlSocketServer(control_socket, *shared)
    except OSError as error:
        sys.exit(f"dev panel: cannot listen on {control_socket}: {error}")
    for listener in listeners.values():
        listener.panel_port = listeners["https"].port
        threading.Thread(target=listener.serve_forever, daemon=True).start()

    ports = {name: listeners[name].port for name in ("https", "https_alt", "http")}
    ready = {"ports": ports, "ca": str(paths["ca"]), "control_socket": str(control_socket),
             "hosts": vars(hosts), "pid": os.getpid()}
    (arguments.state / "ready.tmp").write_text(json.dumps(ready, indent=2))
    (arguments.state / "ready.tmp").rename(arguments.state / "ready.json")

    print(f"dev panel: https://{hosts.panel}{'' if ports['https'] == 443 else ':' + str(ports['https'])}/panel"
          f" (update host {hosts.update}, website {hosts.website});"
          f" also https on port {ports['https_alt']} and http on port {ports['http']}", flush=True)
    print(certificates.trust_instructions(paths["ca"]), flush=True)
    if ready_pipe is not None:
        print(f"dev panel: running in the background as process {os.getpid()};"
              f" its log is {arguments.state / 'dev-panel.log'}", flush=True)
        report_ready(ready_pipe, arguments.state / "dev-panel.log")

    stop = threading.Event()
    for signal_number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signal_number, lambda *_: stop.set())
    stop.wait()
    for listener in listeners.values():
        listener.shutdown()
        listener.server_close()


if __name__ == "__main__":
    main()
