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
        with self.session(url_matches, timeout) as session:
            return session.evaluate(expression)

    def session(self, url_matches, timeout=30):
        """A connection to the one page whose address `url_matches`, waiting for such a page, for
        several commands in a row (some, like a virtual authenticator, last only as long as it)."""
        def page():
            try:
                found = [target for target in self.pages() if url_matches(target["url"])]
            except OSError:
                return None
            return found[0] if len(found) == 1 else None
        target = wait_for(page, "one page with a matching address", timeout)
        return DevToolsSession(target["webSocketDebuggerUrl"], self._ids, timeout)


class DevToolsSession:
    def __init__(self, address, ids, timeout):
        self._ids = ids
        self._connection = websocket.create_connection(address, timeout=timeout,
                                                       suppress_origin=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self._connection.close()

    def send(self, method, params=None):
        """The result of one protocol command; a command the page refuses raises."""
        call = next(self._ids)
        self._connection.send(json.dumps({"id": call, "method": method, "params": params or {}}))
        while True:
            answer = json.loads(self._connection.recv())
            if answer.get("id") == call:
                break
        if "error" in answer:
            raise RuntimeError(f"{method} was refused: {answer['error']}")
        return answer["result"]

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"the script failed: {result['exceptionDetails']}")
        return result["result"].get("value")
