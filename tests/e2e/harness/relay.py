"""Relays every connection made to one socket to another. Arguments: the listening end, the target
end, and a folder where `ready` is written once it listens. An end is `tcp:HOST:PORT`,
`unix:PATH` (a socket file) or `abstract:NAME` (Linux's abstract socket names, which belong to a
network namespace)."""

import os
import socket
import sys
import threading
from pathlib import Path


def address_of(end):
    kind, _, rest = end.partition(":")
    if kind == "tcp":
        host, _, port = rest.rpartition(":")
        return socket.AF_INET, (host, int(port))
    if kind == "unix":
        return socket.AF_UNIX, rest
    if kind == "abstract":
        return socket.AF_UNIX, "\0" + rest
    raise SystemExit(f"unknown end {end}")


def pump(source, target):
    # Between Unix sockets, file descriptors travel with the bytes they came with (the X server's
    # shared-memory images are handed over that way).
    passes_fds = source.family == target.family == socket.AF_UNIX
    try:
        while True:
            if passes_fds:
                data, fds, _, _ = socket.recv_fds(source, 65536, 16)
            else:
                data, fds = source.recv(65536), []
            if not data:
                break
            if fds:
                sent = socket.send_fds(target, [data], fds)
                for fd in fds:
                    os.close(fd)
                if sent < len(data):
                    target.sendall(data[sent:])
            else:
                target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve(client, target):
    family, address = target
    upstream = socket.socket(family, socket.SOCK_STREAM)
    try:
        upstream.connect(address)
    except OSError:
        client.close()
        upstream.close()
        return
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()
    pump(client, upstream)


family, address = address_of(sys.argv[1])
target = address_of(sys.argv[2])
listener = socket.socket(family, socket.SOCK_STREAM)
if family == socket.AF_INET:
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(address)
if family == socket.AF_UNIX and not address.startswith("\0"):
    os.chmod(address, 0o777)
listener.listen(64)
(Path(sys.argv[3]) / "ready").write_text("")
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection, target), daemon=True).start()
