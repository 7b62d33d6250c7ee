#!/usr/bin/python3
"""A desktop notification server that shows nothing and records every call.

    notification_server.py RECORD_FILE READY_FILE

Runs on the session bus of DBUS_SESSION_BUS_ADDRESS; each Notify call is appended to RECORD_FILE as
one JSON line; READY_FILE is written once the bus name is ours. It takes actions, and a test makes
the user activate one by calling InvokeAction (interface org.ostrelka.e2e.Notifications): the
server then emits ActivationToken (when the test gives one), ActionInvoked and NotificationClosed,
as a real server does on a click.
"""

import sys

import dbus
import dbus.service

from recording_service import Record, plain, serve

BUS_NAME = "org.freedesktop.Notifications"
TEST_INTERFACE = "org.ostrelka.e2e.Notifications"
DISMISSED = 2  # NotificationClosed reason: dismissed by the user
OBJECT_PATH = "/org/freedesktop/Notifications"


class RecordingNotifications(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, OBJECT_PATH)
        self.record = record
        self.next_id = 1

    @dbus.service.method(BUS_NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        notification_id = int(replaces_id) or self.next_id
        self.next_id += 1
        self.record.add(
            id=notification_id, app_name=str(app_name), replaces_id=int(replaces_id),
            app_icon=str(app_icon), summary=str(summary), body=str(body), actions=plain(actions),
            hints=plain(hints), expire_timeout=int(expire_timeout))
        return dbus.UInt32(notification_id)

    @dbus.service.method(BUS_NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"]

    @dbus.service.signal(BUS_NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(BUS_NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(BUS_NAME, signature="us")
    def ActivationToken(self, notification_id, token):
        pass

    @dbus.service.method(TEST_INTERFACE, in_signature="uss", out_signature="")
    def InvokeAction(self, notification_id, action_key, activation_token):
        if activation_token:
            self.ActivationToken(notification_id, activation_token)
        self.ActionInvoked(notification_id, action_key)
        self.NotificationClosed(notification_id, DISMISSED)

    @dbus.service.method(BUS_NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("recording-notifications", "ostrelka-e2e", "1.0", "1.2")

    @dbus.service.method(BUS_NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass


def main():
    record_path, ready_path = sys.argv[1], sys.argv[2]
    serve(dbus.SessionBus, ready_path,
          lambda bus: [dbus.service.BusName(BUS_NAME, bus, do_not_queue=True),
                       RecordingNotifications(bus, Record(record_path))])


if __name__ == "__main__":
    main()
