#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The machine's pointing devices, described with the numbers of the management class of
// pointing devices (pointing type, device interface) so that the portable code can treat every
// platform alike.

// Pointing types.
inline constexpr uint32_t kPointingTypeMouse = 3;
inline constexpr uint32_t kPointingTypeTrackBall = 4;
inline constexpr uint32_t kPointingTypeTrackPoint = 5;
inline constexpr uint32_t kPointingTypeTouchPad = 7;

// Device interfaces.
inline constexpr uint32_t kDeviceInterfaceOther = 1;
inline constexpr uint32_t kDeviceInterfaceSerial = 3;
inline constexpr uint32_t kDeviceInterfacePs2 = 4;
inline constexpr uint32_t kDeviceInterfaceHil = 6;
inline constexpr uint32_t kDeviceInterfaceAdb = 8;
inline constexpr uint32_t kDeviceInterfaceUsb = 162;

// One pointing device. An empty optional is a property the system does not report.
struct PointingDeviceRecord {
    std::string deviceId;  // where the system keeps the device, e.g. "class/input/input3"
    std::string name;
    std::optional<std::string> manufacturer;
    std::optional<std::string> driver;
    std::optional<uint32_t> sampleRate;
    std::optional<uint32_t> resolution;
    uint32_t pointingType = kPointingTypeMouse;
    uint32_t numberOfButtons = 0;
    uint32_t deviceInterface = kDeviceInterfaceOther;
};

// Every pointing device of the machine, in the order the system numbers its input nodes.
// Devices that vanish or cannot be read while they are examined are left out; never throws.
std::vector<PointingDeviceRecord> dvmListPointingDevices();

// The name of this machine; empty when unknown.
std::string dvmHostName();
