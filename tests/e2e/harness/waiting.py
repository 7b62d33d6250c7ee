"""Waiting for something to happen, with generous limits: tests never assert on time."""

import time

DEFAULT_TIMEOUT = 30.0


def wait_for(probe, what, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Calls probe until it returns something truthy and returns that; raises TimeoutError naming
    `what` (a text, or a callable giving one, for a description of the last state) otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            description = what() if callable(what) else what
            raise TimeoutError(f"waited {timeout:.0f} s for {description}")
        time.sleep(interval)


def holds_for(probe, what, seconds, interval=0.1):
    """Calls probe for `seconds` and raises AssertionError naming `what` as soon as it returns
    something falsy: for what must not happen (a page that loads again by itself), which no event
    announces."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            description = what() if callable(what) else what
            raise AssertionError(f"within {seconds:.0f} s: {description}")
        time.sleep(interval)
