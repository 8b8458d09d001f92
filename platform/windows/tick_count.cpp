/*
 * Milliseconds since system start, wrapping to 0 after about 49.7 days.
 */
#include "platform/tick_count.h"

#include <windows.h>

uint32_t dvmGetTickCount() {
    return GetTickCount();
}
