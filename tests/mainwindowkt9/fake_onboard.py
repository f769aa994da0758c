#!/usr/bin/python3
# An on-screen keyboard service for the tests: counts ToggleVisible calls and tells the count
# through Count().
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Keyboard(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/onboard/Onboard/Keyboard")
        self.toggles = 0

    @dbus.service.method("org.onboard.Onboard.Keyboard", in_signature="", out_signature="")
    def ToggleVisible(self):
        self.toggles += 1

    @dbus.service.method("org.onboard.Onboard.Keyboard", in_signature="", out_signature="i")
    def Count(self):
        return self.toggles


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = Keyboard(bus)
name = dbus.service.BusName("org.onboard.Onboard", bus)
GLib.MainLoop().run()
