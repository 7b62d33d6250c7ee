#!/usr/bin/python3
"""Desktop services that record what the program asks of them, on a private session bus.

    fake_services.py RECORD_FILE READY_FILE [--launcher-entry] [--file-manager]
                     [--idle-monitor ANSWER] [--screen-saver ANSWER] [--settings-portal SCHEME]

Runs on the session bus of DBUS_SESSION_BUS_ADDRESS and appends one JSON line to RECORD_FILE for
each thing it sees; READY_FILE is written once every name is ours.

- --launcher-entry: listens to com.canonical.Unity.LauncherEntry Update signals from anyone, as a
  dock does ({"kind": "update", "sender", "path", "app_uri", "properties"}).
- --file-manager: org.freedesktop.FileManager1 ShowItems ({"kind": "show-items", "uris",
  "startup_id"}).
- --idle-monitor / --screen-saver: GNOME's org.gnome.Mutter.IdleMonitor GetIdletime and
  org.freedesktop.ScreenSaver GetSessionIdleTime. ANSWER is milliseconds, "error" (answers a D-Bus
  error) or "hang" (never answers). Each call is recorded ({"kind": "idle", "service"}).
- --settings-portal: the desktop portal's org.freedesktop.portal.Settings with the appearance's
  color-scheme SCHEME (0 no preference, 1 dark, 2 light); the test switches it with
  org.ostrelka.Test.Appearance SetColorScheme, which emits SettingChanged as the desktop does.
"""

import argparse

import dbus
import dbus.service

from recording_service import Record, plain, serve

LAUNCHER_ENTRY = "com.canonical.Unity.LauncherEntry"
FILE_MANAGER = "org.freedesktop.FileManager1"
IDLE_MONITOR = "org.gnome.Mutter.IdleMonitor"
SCREEN_SAVER = "org.freedesktop.ScreenSaver"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"


class FileManager(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.record = record

    @dbus.service.method(FILE_MANAGER, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        self.record.add(kind="show-items", uris=[str(uri) for uri in uris],
                        startup_id=str(startup_id))


class IdleTimeService(dbus.service.Object):
    """Answers the idle time as ANSWER says and records each call."""

    def __init__(self, bus, path, service, answer, record):
        super().__init__(bus, path)
        self.service, self.answer, self.record = service, answer, record

    def answer_call(self, number_type, reply, error):
        self.record.add(kind="idle", service=self.service)
        if self.answer == "hang":
            return
        if self.answer == "error":
            error(dbus.exceptions.DBusException(
                "the idle time is not known", name="org.freedesktop.DBus.Error.NotSupported"))
            return
        reply(number_type(int(self.answer)))


class IdleMonitor(IdleTimeService):
    def __init__(self, bus, answer, record):
        super().__init__(bus, "/org/gnome/Mutter/IdleMonitor/Core", IDLE_MONITOR, answer, record)

    @dbus.service.method(IDLE_MONITOR, in_signature="", out_signature="t",
                         async_callbacks=("reply", "error"))
    def GetIdletime(self, reply, error):
        self.answer_call(dbus.UInt64, reply, error)


class ScreenSaver(IdleTimeService):
    def __init__(self, bus, answer, record):
        super().__init__(bus, "/org/freedesktop/ScreenSaver", SCREEN_SAVER, answer, record)

    @dbus.service.method(SCREEN_SAVER, in_signature="", out_signature="u",
                         async_callbacks=("reply", "error"))
    def GetSessionIdleTime(self, reply, error):
        self.answer_call(dbus.UInt32, reply, error)


class SettingsPortal(dbus.service.Object):
    def __init__(self, bus, scheme):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.scheme = dbus.UInt32(scheme)

    def settings(self, namespaces):
        wanted = not namespaces or any(APPEARANCE.startswith(prefix.rstrip("*"))
                                       for prefix in namespaces)
        return {APPEARANCE: {"color-scheme": self.scheme}} if wanted else {}

    @dbus.service.method(PORTAL_SETTINGS, in_signature="as", out_signature="a{sa{sv}}")
    def ReadAll(self, namespaces):
        return self.settings(list(namespaces))

    @dbus.service.method(PORTAL_SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        if (namespace, key) != (APPEARANCE, "color-scheme"):
            raise dbus.exceptions.DBusException(
                "no such setting", name="org.freedesktop.portal.Error.NotFound")
        return self.scheme

    @dbus.service.method(PORTAL_SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        # The first version's answer is the value in one more variant: a variant in a variant.
        return dbus.UInt32(self.ReadOne(namespace, key), variant_level=2)

    @dbus.service.signal(PORTAL_SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if (interface, name) == (PORTAL_SETTINGS, "version"):
            return dbus.UInt32(2)
        raise dbus.exceptions.DBusException(
            "no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method("org.ostrelka.Test.Appearance", in_signature="u", out_signature="")
    def SetColorScheme(self, scheme):
        self.scheme = dbus.UInt32(scheme)
        self.SettingChanged(APPEARANCE, "color-scheme", dbus.UInt32(scheme, variant_level=1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("record")
    parser.add_argument("ready")
    parser.add_argument("--launcher-entry", action="store_true")
    parser.add_argument("--file-manager", action="store_true")
    parser.add_argument("--idle-monitor")
    parser.add_argument("--screen-saver")
    parser.add_argument("--settings-portal", type=int)
    options = parser.parse_args()

    serve(dbus.SessionBus, options.ready, lambda bus: start(bus, options, Record(options.record)))


def start(bus, options, record):
    kept = []
    if options.launcher_entry:
        def updated(app_uri, properties, sender=None, path=None):
            record.add(kind="update", sender=str(sender), path=str(path), app_uri=str(app_uri),
                       properties=plain(properties))
        bus.add_signal_receiver(updated, signal_name="Update", dbus_interface=LAUNCHER_ENTRY,
                                sender_keyword="sender", path_keyword="path")
    if options.file_manager:
        kept += [dbus.service.BusName(FILE_MANAGER, bus, do_not_queue=True), FileManager(bus, record)]
    if options.idle_monitor:
        kept += [dbus.service.BusName(IDLE_MONITOR, bus, do_not_queue=True),
                 IdleMonitor(bus, options.idle_monitor, record)]
    if options.screen_saver:
        kept += [dbus.service.BusName(SCREEN_SAVER, bus, do_not_queue=True),
                 ScreenSaver(bus, options.screen_saver, record)]
    if options.settings_portal is not None:
        kept += [dbus.service.BusName(PORTAL, bus, do_not_queue=True),
                 SettingsPortal(bus, options.settings_portal)]
    return kept


if __name__ == "__main__":
    main()
