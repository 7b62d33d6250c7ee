"""The web engine's DevTools endpoint, for reading pages that the development panel does not serve
(the program's own pages): the program runs with QTWEBENGINE_REMOTE_DEBUGGING on a free loopback
port, and a page is read with a script evaluated in it."""

import itertools
import json
import socket
import urllib.request

import websocket

from .waiting import wait_for


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class DevTools:
    def __init__(self):
        self.port = free_port()
        self._ids = itertools.count(1)

    def environment(self):
        return {"QTWEBENGINE_REMOTE_DEBUGGING": f"127.0.0.1:{self.port}"}

    def pages(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=10) as answer:
            return [target for target in json.load(answer) if target.get("type") == "page"]

    def evaluate(self, url_matches, expression, timeout=30):
        """The value of `expression` in the one page whose address `url_matches`, waiting for such
        a page; a promise is awaited."""
        def page():
            try:
                found = [target for target in self.pages() if url_matches(target["url"])]
            except OSError:
                return None
            return found[0] if len(found) == 1 else None
        target = wait_for(page, "one page with a matching address", timeout)
        connection = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=timeout,
                                                 suppress_origin=True)
        try:
            call = next(self._ids)
            connection.send(json.dumps({"id": call, "method": "Runtime.evaluate", "params": {
                "expression": expression, "returnByValue": True, "awaitPromise": True}}))
            while True:
                answer = json.loads(connection.recv())
                if answer.get("id") == call:
                    break
        finally:
            connection.close()
        result = answer["result"]
        if "exceptionDetails" in result:
            raise RuntimeError(f"the script failed: {result['exceptionDetails']}")
        return result["result"].get("value")
