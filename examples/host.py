#!/usr/bin/env python3
"""A diagnostics host in Python, with ctypes only: starts the component, prints its events,
answers its questions, lists the machine's pointing devices and frees every reply.

    python3 host.py [LIBRARY]

LIBRARY defaults to the installed libdurizer.so.9. Discovery reads sysfs under
DURIZER_SYSFS_ROOT (default /sys).
"""
import ctypes
import sys

library = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "libdurizer.so.9")

# Replies are the library's buffers: keep them as raw pointers (c_void_p), read them, then give
# them back with the matching FreeLast function.
library.ExecuteXMLCommand.argtypes = [ctypes.c_char_p]
library.ExecuteXMLCommand.restype = ctypes.c_void_p
library.SetCallback.restype = ctypes.c_void_p
library.Initialize.argtypes = [ctypes.c_char_p]
library.Uninitialize.argtypes = [ctypes.c_char_p]
library.IsInitialized.restype = ctypes.c_bool
library.MdaAlloc.argtypes = [ctypes.c_uint64]
library.MdaAlloc.restype = ctypes.c_void_p

EVENT_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p)


def text_at(pointer):
    return ctypes.string_at(pointer).decode("utf-8", "replace") if pointer else "(no memory)\n"


def on_event(event_xml):
    """Prints an event; answers a diagPrompt with its first option, in the library's heap."""
    event = event_xml.decode("utf-8", "replace")
    print("event: " + event, end="")
    if not event.startswith("<diagPrompt"):
        return None
    answer = b'<answer value="0"/>\0'
    reply = library.MdaAlloc(len(answer))
    if reply:
        ctypes.memmove(reply, answer, len(answer))
    return reply


# The library calls it until SetCallback(None) or Uninitialize: keep it alive until then.
callback = EVENT_CALLBACK(on_event)
library.SetCallback.argtypes = [EVENT_CALLBACK]


def send(command):
    reply = library.ExecuteXMLCommand(command.encode("utf-8"))
    print("reply to " + command + ":\n" + text_at(reply), end="")
    library.FreeLastExecuteXMLCommandResult()


library.Initialize(b'<config component="durizer.so"/>')
if not library.IsInitialized():
    sys.exit("host.py: the component did not start")
print("callback: " + text_at(library.SetCallback(callback)), end="")
library.FreeLastSetCallbackResult()

send('<catalog component="durizer.so"/>')
send('<id component="durizer.so"/>')

library.Uninitialize(None)
