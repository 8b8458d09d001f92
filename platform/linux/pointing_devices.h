#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointing_device_class.h"

// The machine's pointing devices from the input nodes of sysfs, described with the numbers of
// the management class of pointing devices, which the Linux management objects are made of.

// One pointing device. An empty optional is a property the system does not report.
struct PointingDeviceRecord {
    std::string deviceId;  // where the system keeps the device, e.g. "class/input/input3"
    std::optional<std::string> name;
    std::optional<std::string> manufacturer;
    std::optional<std::string> driver;
    std::optional<uint32_t> sampleRate;
    std::optional<uint32_t> resolution;
    uint32_t pointingType = kPointingTypeMouse;
    uint32_t numberOfButtons = 0;
    uint32_t deviceInterface = kDeviceInterfaceOther;
};

// Every pointing device of the machine, in the order the system numbers its input nodes.
// Devices that vanish or cannot be read while they are examined are left out, and so is every
// node that is no pointing device; each such node writes a debug line saying why. Never throws.
std::vector<PointingDeviceRecord> listPointingDevices();
