#!/usr/bin/python3
# A session screen-saver service for the tests: counts Inhibit and UnInhibit calls and tells
# the counts through Counts().
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.inhibits = 0
        self.uninhibits = 0
        self.held = set()

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        self.inhibits += 1
        cookie = 100 + self.inhibits
        self.held.add(cookie)
        return cookie

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        self.uninhibits += 1
        self.held.discard(int(cookie))

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="", out_signature="iii")
    def Counts(self):
        return self.inhibits, self.uninhibits, len(self.held)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = ScreenSaver(bus)
name = dbus.service.BusName("org.freedesktop.ScreenSaver", bus)
GLib.MainLoop().run()
