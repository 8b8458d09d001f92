/*
 * Reads the machine's name, empty on failure.
 */
#include "platform/host_name.h"

#include <unistd.h>

#include <climits>

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte stays zero, terminating even a cut name.
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return "";
    }
    return name;
}
