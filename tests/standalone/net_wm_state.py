#!/usr/bin/env python3
"""Asks the window manager to maximise a window, make it full screen, or take either back, as a
user's click on a maximise button or a full-screen key does: the _NET_WM_STATE client message
of the window manager conventions, sent to the root window of DISPLAY.

    usage: net_wm_state.py WINDOW_ID add|remove maximised|fullscreen
"""
import ctypes
import ctypes.util
import sys


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    window, action, state = int(sys.argv[1], 0), sys.argv[2], sys.argv[3]
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    atom = lambda name: x.XInternAtom(display, name.encode(), 0)
    names = {"maximised": ["_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"],
             "fullscreen": ["_NET_WM_STATE_FULLSCREEN"]}[state]

    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.send_event = 1
    event.client.display = display
    event.client.window = window
    event.client.message_type = atom("_NET_WM_STATE")
    event.client.format = 32
    event.client.data[0] = {"remove": 0, "add": 1}[action]
    event.client.data[1] = atom(names[0])
    event.client.data[2] = atom(names[1]) if len(names) > 1 else 0
    event.client.data[3] = 1  # from an application
    substructure_redirect_and_notify = (1 << 20) | (1 << 19)
    x.XSendEvent(display, x.XDefaultRootWindow(display), 0, substructure_redirect_and_notify, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


if __name__ == "__main__":
    main()
