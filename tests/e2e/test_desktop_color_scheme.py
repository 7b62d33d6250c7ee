"""The pages follow the desktop's light or dark choice: the settings portal's colour scheme is the
page's prefers-color-scheme from the start, and a switch while the program runs reaches the running
page at once. Qt 6.8's engine follows Qt's colour scheme; Qt 6.4's follows nothing (the choice is
off on Debian 12), so there the test is skipped with that reason."""

import dbus
import pytest

from harness import FakeServices, call, qt_version, wait_for

QT_VERSION = qt_version()
pytestmark = pytest.mark.skipif(
    QT_VERSION < (6, 8), reason=f"needs Qt 6.8: the web engine of Qt {'.'.join(map(str, QT_VERSION))} "
    "does not follow the desktop's colour scheme (off on Debian 12)")

DARK, LIGHT = 1, 2
PREFERS_DARK = "matchMedia('(prefers-color-scheme: dark)')"


def switch_desktop(desktop, scheme):
    call(desktop.bus_address, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
         "org.ostrelka.Test.Appearance", "SetColorScheme", dbus.UInt32(scheme))


def test_the_page_follows_the_desktops_light_or_dark_choice(ostrelka, panel, desktop, tmp_path):
    portal = FakeServices(desktop.bus_address, tmp_path / "portal", settings_portal=DARK)
    try:
        ostrelka()
        page = panel.wait_load(url=panel.panel_url("/panel"))
        assert panel.run(page, f"return {PREFERS_DARK}.matches;")["value"] is True
        panel.run(page, f"window.gecisler = []; {PREFERS_DARK}.onchange ="
                        " olay => gecisler.push(olay.matches); return null;")

        switch_desktop(desktop, LIGHT)
        wait_for(lambda: panel.run(page, "return gecisler;")["value"] == [False],
                 "the running page to turn light")
        switch_desktop(desktop, DARK)
        wait_for(lambda: panel.run(page, "return gecisler;")["value"] == [False, True],
                 "the running page to turn dark again")
    finally:
        portal.stop()
