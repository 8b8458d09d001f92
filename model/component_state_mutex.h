#pragma once

#include <mutex>

// Guards what a cancel request reads while another thread runs a command: the component
// pointer, the device set and the translator's tables. The holder of the command lock takes it
// only to change these, briefly and never while calling the host.
std::mutex& componentStateMutex();
using ComponentStateGuard = std::lock_guard<std::mutex>;
