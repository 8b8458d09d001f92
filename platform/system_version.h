#pragma once

#include <cstdint>

// The operating system's version record, as far as the USB mouse check needs it.
struct SystemVersion {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    // Whether the USB device tree of this system can be walked (platform rule).
    bool usbWalkSupported = false;
};

SystemVersion readSystemVersion();
