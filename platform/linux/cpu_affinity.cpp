#include "platform/cpu_affinity.h"

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned kMaskBits = sizeof(uintptr_t) * 8;

uintptr_t maskOf(const cpu_set_t& set) {
    uintptr_t mask = 0;
    for (unsigned cpu = 0; cpu < kMaskBits; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= uintptr_t{1} << cpu;
        }
    }
    return mask;
}

cpu_set_t setOf(uintptr_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned cpu = 0; cpu < kMaskBits; ++cpu) {
        if (mask & (uintptr_t{1} << cpu)) {
            CPU_SET(cpu, &set);
        }
    }
    return set;
}

// Parses a kernel CPU list such as "0-3,6,8-9".
bool parseCpuList(const std::string& text, uintptr_t& mask) {
    mask = 0;
    const char* at = text.c_str();
    bool any = false;
    while (*at != '\0' && *at != '\n') {
        char* end = nullptr;
        unsigned long first = std::strtoul(at, &end, 10);
        if (end == at) {
            return false;
        }
        unsigned long last = first;
        at = end;
        if (*at == '-') {
            ++at;
            last = std::strtoul(at, &end, 10);
            if (end == at) {
                return false;
            }
            at = end;
        }
        for (unsigned long cpu = first; cpu <= last && cpu < kMaskBits; ++cpu) {
            mask |= uintptr_t{1} << cpu;
        }
        any = true;
        if (*at == ',') {
            ++at;
        }
    }
    return any;
}

}  // namespace

bool readProcessAffinity(uintptr_t& mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) {
        return false;
    }
    mask = maskOf(set);
    return true;
}

bool readSystemAffinity(uintptr_t& mask) {
    if (std::FILE* file = std::fopen("/sys/devices/system/cpu/online", "r")) {
        char line[4096] = {};
        bool read = std::fgets(line, sizeof(line), file) != nullptr;
        std::fclose(file);
        if (read && parseCpuList(line, mask)) {
            return true;
        }
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online <= 0) {
        return false;
    }
    mask = 0;
    for (long cpu = 0; cpu < online && cpu < static_cast<long>(kMaskBits); ++cpu) {
        mask |= uintptr_t{1} << cpu;
    }
    return true;
}

bool writeProcessAffinity(uintptr_t mask) {
    cpu_set_t set = setOf(mask);
    // Affinity is per thread on Linux: give every thread of the process the mask.
    bool allSet = true;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') {
                continue;
            }
            pid_t tid = static_cast<pid_t>(std::strtol(task->d_name, nullptr, 10));
            // One thread's failure does not stop the loop: the remaining threads still get the
            // mask, and the answer becomes false.
            if (tid > 0 && sched_setaffinity(tid, sizeof(set), &set) != 0) {
                allSet = false;
            }
        }
        closedir(tasks);
        return allSet;
    }
    // Without the task directory only the calling thread, which 0 stands for, gets the mask.
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

bool writeThreadAffinity(uintptr_t mask) {
    cpu_set_t set = setOf(mask);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

unsigned long currentProcessId() {
    return static_cast<unsigned long>(getpid());
}

unsigned long currentThreadId() {
    return static_cast<unsigned long>(syscall(SYS_gettid));
}
