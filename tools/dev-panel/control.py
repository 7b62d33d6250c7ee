"""What tests see of the pages: the event log, the command queue, canned responses, the request log.

Pages report events with POST /_olay and fetch scripts to run with GET /_komut; tests read and
steer all of it through /_control/*. Every structure here is shared between handler threads.
"""

import itertools
import threading
import time

# A page's long poll is held this long before it is answered "nothing to do". Short enough that a
# handful of windows polling the same host never starve the browser's per-host connection pool.
COMMAND_POLL_HOLD_SECONDS = 2.0
REQUEST_LOG_LIMIT = 5000


def _matches(command, page_id, page_url, page_path, page_host):
    target = command["target"]
    return (
        target.get("page", page_id) == page_id
        and target.get("url", page_url) == page_url
        and target.get("path", page_path) == page_path
        and target.get("host", page_host) == page_host
    )


class Control:
    def __init__(self):
        self._changed = threading.Condition()
        self._sequence = itertools.count(1)
        self.reset()

    def reset(self):
        with self._changed:
            self._events = []
            self._commands = []
            self._requests = []
            self._responses = {}
            self._served = {}
            self._refusing = False
            self._hanging = set()
            self._changed.notify_all()

    # Events reported by pages.
    def add_event(self, event):
        with self._changed:
            event = dict(event, seq=next(self._sequence), time=time.time())
            self._events.append(event)
            self._changed.notify_all()
            return event["seq"]

    def events_since(self, seq):
        with self._changed:
            return [event for event in self._events if event["seq"] > seq]

    # Commands for pages: a script and the page it is meant for.
    def enqueue_command(self, target, script):
        with self._changed:
            command = {"id": next(self._sequence), "target": target, "script": script}
            self._commands.append(command)
            self._changed.notify_all()
            return command["id"]

    def take_command(self, page_id, page_url, page_path, page_host):
        deadline = time.monotonic() + COMMAND_POLL_HOLD_SECONDS
        with self._changed:
            while True:
                for index, command in enumerate(self._commands):
                    if _matches(command, page_id, page_url, page_path, page_host):
                        return self._commands.pop(index)
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return None
                self._changed.wait(remaining)

    # Canned answers for (host, path), consulted before the built-in routes.
    def set_response(self, host, path, response):
        with self._changed:
            self._responses[(host, path)] = response
            self._served[(host, path)] = 0

    def response_for(self, host, path):
        """The canned answer, with how many times it has been asked for, this time included."""
        with self._changed:
            response = self._responses.get((host, path))
            if response is None:
                return None
            self._served[(host, path)] += 1
            return dict(response, served=self._served[(host, path)])

    # A server that is down: every connection is reset as soon as it is made.
    def set_refusing(self, refusing):
        with self._changed:
            self._refusing = refusing

    def refusing(self):
        with self._changed:
            return self._refusing

    # Hosts whose server takes the connection and never answers: their TLS handshakes wait until
    # the hosts are let go (or a reset), as a server that accepts and hangs does.
    def set_hanging(self, hosts):
        with self._changed:
            self._hanging = set(hosts)
            self._changed.notify_all()

    def wait_while_hanging(self, host, longest=300):
        with self._changed:
            self._changed.wait_for(lambda: host not in self._hanging, timeout=longest)

    # Requests that reached the server, for tests that check who asked for what.
    def log_request(self, entry):
        with self._changed:
            self._requests.append(dict(entry, seq=next(self._sequence), time=time.time()))
            del self._requests[:-REQUEST_LOG_LIMIT]

    def requests_since(self, seq):
        with self._changed:
            return [entry for entry in self._requests if entry["seq"] > seq]
