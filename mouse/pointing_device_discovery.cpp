/*
 * Turns the management service's records of pointing devices into the fields of a MouseDevice.
 * queryPointingDevices opens a connection of its own, steps through the answer and copies each
 * object into a plain struct, so nothing returned depends on the connection afterwards. The label
 * functions map numeric codes to display text, and fillMouseDevice combines them with the raw
 * properties. findSystemDeviceLike sends a fresh query through the same conversion to recognise a
 * device that was described earlier.
 */
#include "mouse/pointing_device_discovery.h"

#include <utility>

#include "mouse/mouse_device.h"
#include "mouse/wmi_class.h"
#include "platform/pointing_device_class.h"
#include "runtime/debug_log.h"
#include "text/format_text.h"
#include "text/translator.h"
#include "xml/xml_characters.h"

// The connection must stand on an object, that is, next() must just have returned 1. The getters'
// statuses are ignored on purpose: on failure they leave their target alone, so the struct's
// defaults remain.
PointingDeviceProperties readPointingDeviceProperties(WmiClass& connection) {
    PointingDeviceProperties p;
    connection.getText("DeviceID", p.deviceId);
    connection.getText("Description", p.description);
    connection.getText("Caption", p.caption);
    connection.getText("Manufacturer", p.manufacturer);
    connection.getText("InfSection", p.infSection);
    connection.getText("Name", p.name);
    connection.getText("Status", p.status);
    connection.getText("SystemName", p.systemName);
    connection.getText("HardwareType", p.hardwareType);
    connection.getText("PNPDeviceID", p.pnpDeviceId);
    // getNumber accepts only values stored as numbers. A property that arrives as the text "100"
    // leaves its field at 0, whereas getText would turn a number into digits.
    connection.getNumber("SampleRate", p.sampleRate);
    connection.getNumber("Resolution", p.resolution);
    connection.getNumber("PointingType", p.pointingType);
    connection.getNumber("Handedness", p.handedness);
    connection.getNumber("NumberOfButtons", p.numberOfButtons);
    connection.getNumber("DeviceInterface", p.deviceInterface);
    return p;
}

std::vector<PointingDeviceProperties> queryPointingDevices() {
    std::vector<PointingDeviceProperties> found;
    WmiClass connection(kPointingDeviceNamespace);
    // A non-zero status covers a missing connection as well as a failed query; callers see both as
    // an empty list.
    if (connection.query(kPointingDeviceQuery) != 0) {
        return found;
    }
    // The query alone selects no object, so next() has to run before the first read; it returns 0
    // at the end.
    while (connection.next() == 1) {
        found.push_back(readPointingDeviceProperties(connection));
    }
    return found;
}

std::string pointingTypeLabel(uint32_t pointingType) {
    switch (pointingType) {
        case kPointingTypeMouse:
            return "Mouse";
        case kPointingTypeTrackBall:
            return "Track Ball";
        case kPointingTypeTrackPoint:
            return "Track Point";
        case kPointingTypeGlidePoint:
            return "Glide Point";
        case kPointingTypeTouchPad:
            return "Touch Pad";
        case kPointingTypeTouchScreen:
            return "Touch Screen";
        case kPointingTypeOpticalMouse:
            return "Mouse - Optical Sensor";
        default:
            return "Unknown";
    }
}

std::string handednessLabel(uint32_t handedness) {
    switch (handedness) {
        case kHandednessNotApplicable:
            return "Not Applicable";
        case kHandednessRight:
            return "Right Handed";
        case kHandednessLeft:
            return "Left Handed";
        default:
            return "Unknown";
    }
}

// fillMouseDevice stores this text as the description, which findSystemDeviceLike compares.
// Changing a label here therefore also changes which earlier devices are recognised.
std::string interfaceLabel(uint32_t deviceInterface) {
    switch (deviceInterface) {
        case kDeviceInterfaceSerial:
            return translate("Serial Mouse");
        case kDeviceInterfacePs2:
            return translate("PS/2 Mouse");
        case kDeviceInterfaceInfrared:
            return "Infrared";
        case kDeviceInterfaceHil:
            return "QV-HIL";
        // The three bus mouse codes share one label, so only the numeric code still tells them
        // apart.
        case kDeviceInterfaceBusMouse:
        case kDeviceInterfaceBusMouseDb9:
        case kDeviceInterfaceBusMouseMicroDin:
            return translate("BusMouse");
        case kDeviceInterfaceAdb:
            return "Apple Desktop Bus";
        case kDeviceInterfaceUsb:
            return translate("USB Mouse");
        default:
            return translate("unknown");
    }
}

// The interrupt is derived from the interface code, not asked from the system: 12 is the
// conventional PS/2 mouse line on a PC.
std::string irqText(uint32_t deviceInterface) {
    return deviceInterface == kDeviceInterfacePs2 ? "12" : "";
}

// The comparison is exact and case-sensitive; any other name, even an empty one, passes through
// unchanged.
std::string mouseTypeName(const std::string& name) {
    return name == "USB Human Interface Device" ? "HID-compliant mouse" : name;
}

void logPointingDevice(const PointingDeviceProperties& p, const std::string& handle) {
    // Returning early spares building the label strings when nobody would see them.
    if (!isDebugEnabled()) {
        return;
    }
    debugLog("  device handle (xml): %s\n", handle.c_str());
    debugLog("    deviceID         : %s\n", p.deviceId.c_str());
    debugLog("    description      : %s\n", p.description.c_str());
    debugLog("    caption          : %s\n", p.caption.c_str());
    debugLog("    name             : %s\n", mouseTypeName(p.name).c_str());
    debugLog("    hardwareType     : %s\n", p.hardwareType.c_str());
    debugLog("    manufacturer     : %s\n", p.manufacturer.c_str());
    debugLog("    infSection       : %s\n", p.infSection.c_str());
    debugLog("    handedness       : %s\n", handednessLabel(p.handedness).c_str());
    debugLog("    pointingType     : %s\n", pointingTypeLabel(p.pointingType).c_str());
    debugLog("    numberOfButtons  : %d\n", static_cast<int>(p.numberOfButtons));
    debugLog("    status           : %s\n", p.status.c_str());
    debugLog("    systemName       : %s\n", p.systemName.c_str());
    debugLog("    sampleRate       : %dhz\n", static_cast<int>(p.sampleRate));
    debugLog("    resolution       : %d\n", static_cast<int>(p.resolution));
    debugLog("    deviceInterface  : %s\n", interfaceLabel(p.deviceInterface).c_str());
}

void fillMouseDevice(MouseDevice& device, const PointingDeviceProperties& p) {
    // Names from the system go into the id reply, which must stay XML.
    device.caption = xmlAttributeCharactersOnly(p.caption);
    // The description comes from the interface code, not from the system's own Description
    // property, which only the debug dump shows.
    device.description = interfaceLabel(p.deviceInterface);
    device.irq = irqText(p.deviceInterface);
    // Unsigned, so that no value the system reports turns negative.
    device.resolution = p.resolution != 0 ? formatText("%u", p.resolution) : "";
    // A rate of 100 becomes "100", but 0 becomes empty text, because 0 is also what an unreadable
    // property leaves.
    device.sampleRate = p.sampleRate != 0 ? formatText("%u", p.sampleRate) : "";
    device.mouseType = xmlAttributeCharactersOnly(mouseTypeName(p.name));
    device.deviceDriver = "mouse";
    device.pnpDeviceId = p.pnpDeviceId;
    device.deviceInterface = p.deviceInterface;
}

// Use `found` only when the result is true: the first match is moved into it before a second one
// can make the answer false.
bool findSystemDeviceLike(const MouseDevice& device, PointingDeviceProperties& found) {
    int matches = 0;
    // The loop does not stop at the first match, since a second one must still be noticed. With
    // two identical mice, matches ends at 2 and the result is false.
    for (PointingDeviceProperties& properties : queryPointingDevices()) {
        MouseDevice described;
        // Each candidate goes through the same conversion as a discovered device, so filtered
        // characters and replaced names compare equal on both sides.
        fillMouseDevice(described, properties);
        // The increment stands last, so it runs only when all three texts agree.
        if (described.caption == device.caption && described.description == device.description &&
            described.mouseType == device.mouseType && ++matches == 1) {
            found = std::move(properties);
        }
    }
    return matches == 1;
}
