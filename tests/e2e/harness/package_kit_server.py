#!/usr/bin/python3
"""A PackageKit stand-in that installs nothing and records every call.

    package_kit_server.py RECORD_FILE READY_FILE SCRIPT_FILE

Runs on the bus of DBUS_SYSTEM_BUS_ADDRESS. Each call is appended to RECORD_FILE as one JSON line;
READY_FILE is written once the bus name is ours. SCRIPT_FILE (JSON, read at each InstallFiles) says
how the transaction ends, the way the real daemon ends one, after its reply:
    {"exit": 1}                                   Finished(success)
    {"exit": 2, "error": [48, "Failed to ..."]}   ErrorCode(code, details), then Finished(failed)
    "hold": true                                  first waits until SCRIPT_FILE.release exists
"""

import hashlib
import json
import os
import sys

import dbus
import dbus.service
from gi.repository import GLib

from recording_service import Record, serve

BUS_NAME = "org.freedesktop.PackageKit"
TRANSACTION = "org.freedesktop.PackageKit.Transaction"


def file_digest(path):
    try:
        with open(path, "rb") as package:
            return hashlib.sha256(package.read()).hexdigest()
    except OSError as error:
        return f"unreadable: {error.strerror}"


class Transaction(dbus.service.Object):
    def __init__(self, bus, path, record, script_path):
        super().__init__(bus, path)
        self.path, self.record, self.script_path = path, record, script_path

    @dbus.service.method(TRANSACTION, in_signature="as", out_signature="")
    def SetHints(self, hints):
        self.record.add(call="SetHints", transaction=self.path, hints=[str(h) for h in hints])

    @dbus.service.method(TRANSACTION, in_signature="tas", out_signature="")
    def InstallFiles(self, flags, paths):
        self.record.add(call="InstallFiles", transaction=self.path, flags=int(flags),
                    paths=[str(p) for p in paths], sha256=[file_digest(str(p)) for p in paths])
        with open(self.script_path, encoding="utf-8") as script_file:
            script = json.load(script_file)
        GLib.timeout_add(50, self._end, script)

    def _end(self, script):
        if script.get("hold") and not os.path.exists(self.script_path + ".release"):
            return True  # asked again in 50 ms
        if "error" in script:
            code, details = script["error"]
            self.ErrorCode(dbus.UInt32(code), details)
        self.Finished(dbus.UInt32(script["exit"]), dbus.UInt32(50))
        self.Destroy()
        self.record.add(call="ended", transaction=self.path)
        return False

    @dbus.service.signal(TRANSACTION, signature="us")
    def ErrorCode(self, code, details):
        pass

    @dbus.service.signal(TRANSACTION, signature="uu")
    def Finished(self, exit_value, runtime):
        pass

    @dbus.service.signal(TRANSACTION, signature="")
    def Destroy(self):
        pass


class PackageKit(dbus.service.Object):
    def __init__(self, bus, record, script_path):
        super().__init__(bus, "/org/freedesktop/PackageKit")
        self.bus, self.record, self.script_path = bus, record, script_path
        self.transactions = []

    @dbus.service.method(BUS_NAME, in_signature="", out_signature="o")
    def CreateTransaction(self):
        path = f"/{len(self.transactions) + 1}_ostrelka"
        self.transactions.append(Transaction(self.bus, path, self.record, self.script_path))
        self.record.add(call="CreateTransaction", transaction=path)
        return dbus.ObjectPath(path)


def main():
    record_path, ready_path, script_path = sys.argv[1:4]
    serve(dbus.SystemBus, ready_path,
          lambda bus: [PackageKit(bus, Record(record_path), script_path),
                       dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)])


if __name__ == "__main__":
    main()
