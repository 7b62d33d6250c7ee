"""End-to-end harness: the real program under Xvfb with the development panel on loopback."""

from .desktop import Desktop
from .devtools import DevTools
from .dev_panel import DevPanel, PanelControl, take_port_lock
from .gnome import GnomeSession
from .home import ThrowawayHome
from .network import OfflineNetwork
from .program import (Program, ca_bundle_with, program_environment, program_version, qt_version,
                      updater_trust)
from .session_bus import FakeServices, call
from .waiting import holds_for, wait_for
from .x11 import X11, Geometry

__all__ = ["Desktop", "DevTools", "DevPanel", "PanelControl", "take_port_lock", "GnomeSession",
           "ThrowawayHome", "OfflineNetwork", "Program", "ca_bundle_with", "program_environment",
           "program_version", "qt_version", "updater_trust", "FakeServices", "call", "holds_for",
           "wait_for", "X11", "Geometry"]
