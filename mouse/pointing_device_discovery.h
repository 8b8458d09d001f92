#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MouseDevice;
class WmiClass;

// What one object of the management class of pointing devices says about a device. A property
// that cannot be read leaves its text empty or its number 0.
struct PointingDeviceProperties {
    std::string deviceId;
    std::string description;
    std::string caption;
    std::string manufacturer;
    std::string infSection;
    std::string name;
    std::string status;
    std::string systemName;
    std::string hardwareType;
    std::string pnpDeviceId;
    uint32_t sampleRate = 0;
    uint32_t resolution = 0;
    uint32_t pointingType = 0;
    uint32_t handedness = 0;
    uint32_t numberOfButtons = 0;
    uint32_t deviceInterface = 0;
};

// Reads the properties of the connection's current object.
PointingDeviceProperties readPointingDeviceProperties(WmiClass& connection);

// Every object of the management class of pointing devices, in the system's order; none when
// the query fails.
std::vector<PointingDeviceProperties> queryPointingDevices();

std::string pointingTypeLabel(uint32_t pointingType);
std::string handednessLabel(uint32_t handedness);
// Translated where the label is a text of ours.
std::string interfaceLabel(uint32_t deviceInterface);
// "12" for a PS/2 mouse, else empty.
std::string irqText(uint32_t deviceInterface);
// The name shown as the mouse type: the generic HID name stands for a HID-compliant mouse.
std::string mouseTypeName(const std::string& name);

// The debug dump of one object (nothing while debug output is off).
void logPointingDevice(const PointingDeviceProperties& properties, const std::string& handle);

// Fills a new device from the properties, as discovery does.
void fillMouseDevice(MouseDevice& device, const PointingDeviceProperties& properties);

// What the system says now about a device that came from the state file, which keeps no
// identity of the system's: the one pointing device that discovery would describe with the
// same caption, description and mouse type. False when none or several are.
bool findSystemDeviceLike(const MouseDevice& device, PointingDeviceProperties& found);
