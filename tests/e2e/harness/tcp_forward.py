"""Forwards every TCP connection made to one address to another. Arguments: listen host, listen
port, target host, target port; writes `ready` into the folder named by the fifth argument once it
listens."""

import socket
import sys
import threading
from pathlib import Path


def pump(source, target):
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve(client, target):
    try:
        upstream = socket.create_connection(target)
    except OSError:
        client.close()
        return
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()
    pump(client, upstream)


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((sys.argv[1], int(sys.argv[2])))
listener.listen(64)
(Path(sys.argv[5]) / "ready").write_text("")
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection, (sys.argv[3], int(sys.argv[4]))),
                     daemon=True).start()
