#include "platform/tick_count.h"

#include "platform/windows/windows_api.h"

uint32_t tickCount() {
    return GetTickCount();
}
