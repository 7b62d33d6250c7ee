"""A network namespace with only loopback, where the web engine sees the machine offline, and a
veth link that brings it online. The development panel and the program both run inside it."""

import os
import subprocess
import uuid


def _ip(*arguments):
    subprocess.run(["ip", *arguments], check=True, capture_output=True)


class OfflineNetwork:
    """Needs root. `wrapper` prefixes a command so it runs inside the namespace."""

    def __init__(self):
        if os.geteuid() != 0:
            raise PermissionError("a network namespace needs root")
        tag = uuid.uuid4().hex[:6]
        self.name = f"ostrelka-e2e-{tag}"
        self._outer, self._inner = f"ost{tag}o", f"ost{tag}i"
        _ip("netns", "add", self.name)
        _ip("-n", self.name, "link", "set", "lo", "up")
        self.connected = False

    @property
    def wrapper(self):
        return ("ip", "netns", "exec", self.name)

    def connect(self):
        """Gives the namespace a link with an address, as when a cable is plugged in."""
        _ip("link", "add", self._outer, "type", "veth", "peer", "name", self._inner,
            "netns", self.name)
        _ip("-n", self.name, "addr", "add", "10.231.77.2/24", "dev", self._inner)
        _ip("addr", "add", "10.231.77.1/24", "dev", self._outer)
        _ip("link", "set", self._outer, "up")
        _ip("-n", self.name, "link", "set", self._inner, "up")
        self.connected = True

    def remove(self):
        if self.connected:
            subprocess.run(["ip", "link", "del", self._outer], capture_output=True)
        subprocess.run(["ip", "netns", "del", self.name], capture_output=True)
