/*
 * Sends the message to syslog; the fixed "%s" keeps its percent signs literal.
 */
#include "platform/debug_output.h"

#include <syslog.h>

void writeDebugOutput(const char* message) {
    syslog(LOG_DEBUG, "%s", message);
}
