"""A small X11 session manager (XSMP over ICE, through libSM and libICE) for tests: it accepts the
program as a client and ends the session as a desktop's logout does: "save yourself" with
shutdown, then "die" once the client has saved."""

import ctypes
import ctypes.util
import select
import threading

_ice = ctypes.CDLL(ctypes.util.find_library("ICE") or "libICE.so.6")
_sm = ctypes.CDLL(ctypes.util.find_library("SM") or "libSM.so.6")

_SM_SAVE_LOCAL, _SM_INTERACT_STYLE_NONE = 1, 0
_ICE_CONNECT_PENDING, _ICE_CONNECT_ACCEPTED = 0, 1

_HostBasedAuth = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
_RegisterClient = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p)
_SaveYourselfDone = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int)
_CloseConnection = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int,
                                    ctypes.c_void_p)
_Ignored = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)
_IoError = ctypes.CFUNCTYPE(None, ctypes.c_void_p)


class _Callback(ctypes.Structure):
    _fields_ = [("callback", ctypes.c_void_p), ("manager_data", ctypes.c_void_p)]


class _SmsCallbacks(ctypes.Structure):
    _fields_ = [(name, _Callback) for name in (
        "register_client", "interact_request", "interact_done", "save_yourself_request",
        "save_yourself_phase2_request", "save_yourself_done", "close_connection",
        "set_properties", "delete_properties", "get_properties")]


_NewClient = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p,
                              ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(_SmsCallbacks),
                              ctypes.POINTER(ctypes.c_char_p))

_sm.SmsInitialize.argtypes = [ctypes.c_char_p, ctypes.c_char_p, _NewClient, ctypes.c_void_p,
                              _HostBasedAuth, ctypes.c_int, ctypes.c_char_p]
_sm.SmsGenerateClientID.restype = ctypes.c_void_p
_sm.SmsGenerateClientID.argtypes = [ctypes.c_void_p]
_sm.SmsRegisterClientReply.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_sm.SmsSaveYourself.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                ctypes.c_int]
_sm.SmsDie.argtypes = [ctypes.c_void_p]
_ice.IceListenForConnections.argtypes = [ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)),
                                         ctypes.c_int, ctypes.c_char_p]
_ice.IceComposeNetworkIdList.restype = ctypes.c_char_p
_ice.IceComposeNetworkIdList.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_void_p)]
_ice.IceSetHostBasedAuthProc.argtypes = [ctypes.c_void_p, _HostBasedAuth]
_ice.IceGetListenConnectionNumber.argtypes = [ctypes.c_void_p]
_ice.IceAcceptConnection.restype = ctypes.c_void_p
_ice.IceAcceptConnection.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
_ice.IceConnectionStatus.argtypes = [ctypes.c_void_p]
_ice.IceConnectionNumber.argtypes = [ctypes.c_void_p]
_ice.IceProcessMessages.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
_ice.IceSetIOErrorHandler.argtypes = [_IoError]
_ice.IceSetShutdownNegotiation.argtypes = [ctypes.c_void_p, ctypes.c_int]
_ice.IceCloseConnection.argtypes = [ctypes.c_void_p]
# libICE's own handler ends the whole process on a connection's I/O error (a client that leaves).
_ignore_io_error = _IoError(lambda connection: None)
_ice.IceSetIOErrorHandler(_ignore_io_error)


class SessionManager:
    """Listens on ICE; `environment()` gives the client its SESSION_MANAGER. All ICE work happens
    on one thread of its own, as libICE wants."""

    def __init__(self):
        self.registered = threading.Event()
        self.saved = threading.Event()
        self.closed = threading.Event()
        self._client = None
        self._end_wanted = threading.Event()
        # ctypes must keep the callbacks alive for as long as libSM may call them.
        self._keep = [_HostBasedAuth(lambda host: 1), _NewClient(self._new_client),
                      _RegisterClient(self._register_client), _SaveYourselfDone(self._save_done),
                      _CloseConnection(self._close_connection), _Ignored(lambda *_: None)]
        error = ctypes.create_string_buffer(256)
        if not _sm.SmsInitialize(b"ostrelka-tests", b"1.0", self._keep[1], None, self._keep[0],
                                 len(error), error):
            raise RuntimeError(f"SmsInitialize: {error.value.decode()}")
        count = ctypes.c_int()
        listeners = ctypes.POINTER(ctypes.c_void_p)()
        if not _ice.IceListenForConnections(ctypes.byref(count), ctypes.byref(listeners),
                                            len(error), error):
            raise RuntimeError(f"IceListenForConnections: {error.value.decode()}")
        self._listeners = [listeners[i] for i in range(count.value)]
        for listener in self._listeners:
            _ice.IceSetHostBasedAuthProc(listener, self._keep[0])
        self.network_ids = _ice.IceComposeNetworkIdList(count, listeners).decode()
        self._connections = []
        self._stopping = False
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def environment(self):
        return {"SESSION_MANAGER": self.network_ids}

    def end_session(self):
        """Logout: the client is told to save with shutdown, then to die."""
        self._end_wanted.set()

    def stop(self):
        self._stopping = True
        self._thread.join(timeout=5)

    # libSM callbacks, on the serving thread.
    def _new_client(self, connection, _data, mask, callbacks, _failure):
        entries = callbacks.contents
        for name, callback in (("register_client", self._keep[2]),
                               ("save_yourself_done", self._keep[3]),
                               ("close_connection", self._keep[4])):
            getattr(entries, name).callback = ctypes.cast(callback, ctypes.c_void_p)
        for name in ("interact_request", "interact_done", "save_yourself_request",
                     "save_yourself_phase2_request", "set_properties", "delete_properties",
                     "get_properties"):
            getattr(entries, name).callback = ctypes.cast(self._keep[5], ctypes.c_void_p)
        mask[0] = (1 << 10) - 1
        self._client = connection
        return 1

    def _register_client(self, connection, _data, _previous):
        _sm.SmsRegisterClientReply(connection, _sm.SmsGenerateClientID(connection))
        self.registered.set()
        return 1

    def _save_done(self, connection, _data, _success):
        self.saved.set()
        _sm.SmsDie(connection)

    def _close_connection(self, *_):
        self.closed.set()

    def _serve(self):
        listening = {_ice.IceGetListenConnectionNumber(l): l for l in self._listeners}
        asked = False
        while not self._stopping:
            if self._end_wanted.is_set() and self.registered.is_set() and not asked:
                _sm.SmsSaveYourself(self._client, _SM_SAVE_LOCAL, 1, _SM_INTERACT_STYLE_NONE, 0)
                asked = True
            connections = {_ice.IceConnectionNumber(c): c for c in self._connections}
            readable, _, _ = select.select([*listening, *connections], [], [], 0.1)
            for number in readable:
                if number in listening:
                    status = ctypes.c_int()
                    accepted = _ice.IceAcceptConnection(listening[number], ctypes.byref(status))
                    if accepted:
                        self._connections.append(accepted)
                elif _ice.IceProcessMessages(connections[number], None, None) != 0:
                    self._connections.remove(connections[number])
                    _ice.IceSetShutdownNegotiation(connections[number], 0)
                    _ice.IceCloseConnection(connections[number])
