"""Another program's window on an X server, driven with python-xlib: a window that takes the focus
as a user's click would, the server's clock, and the startup messages sent to the root."""

from Xlib import X, Xatom
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

from .waiting import wait_for


class XClient:
    """A plain client of the compositor's X server, for what the command-line tools cannot do: a
    window that takes the focus, the server's clock and the startup messages sent to the root."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.PropertyChangeMask)
        self._window = self.root.create_window(0, 0, 480, 320, 0, X.CopyFromParent, X.InputOutput,
                                               X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self._window.set_wm_name("another program")
        self._window.set_wm_class("another", "Another")
        self._pieces = {}
        self.startup_messages = []

    def atom(self, name):
        return self.display.intern_atom(name)

    def _events(self):
        while self.display.pending_events():
            yield self.display.next_event()

    def _collect(self, received):
        """Keeps the startup messages among `received` and answers the rest."""
        begin, more = self.atom("_NET_STARTUP_INFO_BEGIN"), self.atom("_NET_STARTUP_INFO")
        for received_event in received:
            if received_event.type != X.ClientMessage or received_event.client_type not in (begin, more):
                yield received_event
                continue
            sender = received_event.window.id
            if received_event.client_type == begin:
                self._pieces[sender] = b""
            text = self._pieces.get(sender, b"") + bytes(received_event.data[1])
            if b"\0" in text:
                self.startup_messages.append(text.split(b"\0")[0].decode())
                self._pieces.pop(sender, None)
            else:
                self._pieces[sender] = text

    def server_time(self):
        """The X server's time now, read off the event of a property change."""
        self._window.change_property(self.atom("OSTRELKA_TEST_CLOCK"), Xatom.STRING, 8, b"tick")
        self.display.flush()
        while True:
            for received in self._collect([self.display.next_event()]):
                if received.type == X.PropertyNotify and received.window.id == self._window.id:
                    return received.time

    def window_class(self, window):
        return self.display.create_resource_object("window", window).get_wm_class()

    def active_window(self):
        value = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return value.value[0] if value and len(value.value) else None

    def take_the_focus(self):
        """Shows the other program's window and makes it the active one, as a user's click would."""
        self._window.map()
        self.display.sync()
        request = xevent.ClientMessage(window=self._window, client_type=self.atom("_NET_ACTIVE_WINDOW"),
                                       data=(32, [2, self.server_time(), 0, 0, 0]))  # 2: a pager's
        self.root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.sync()
        wait_for(lambda: self.active_window() == self._window.id, "the other window to be active")
        self.type_in_it()

    def type_in_it(self):
        """What the window manager learns when the user works in the other program: the time of
        the latest input there, after which no earlier request may take the focus away."""
        self._window.change_property(self.atom("_NET_WM_USER_TIME"), Xatom.CARDINAL, 32,
                                     [self.server_time()])
        self.display.sync()

    def wait_startup_message(self, message):
        def seen():
            for _ in self._collect(self._events()):
                pass
            return message in self.startup_messages

        wait_for(seen, lambda: f"{message!r} on the root window; seen: {self.startup_messages}")

    def close(self):
        self._window.destroy()
        self.display.close()
