#pragma once

// Clean-up for the end of a thread, for state the library keeps per host thread. The library
// keeps no thread_local object with a destructor: in the Windows build thread-local storage is
// emulated, and the runtime frees a thread's storage before it runs those destructors.

// Calls `callback(value)` when the calling thread ends (on that thread, while the library's other
// per-thread variables still hold their values), or when the library is unloaded while the
// thread still runs. Several calls of one thread run newest first. False when it cannot be
// registered.
bool callAtThreadEnd(void (*callback)(void*), void* value);
