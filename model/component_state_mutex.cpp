#include "model/component_state_mutex.h"

// Built at first use and never destroyed: a host thread may still call in while the process
// ends.
std::mutex& componentStateMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
