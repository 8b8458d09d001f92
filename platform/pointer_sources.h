#pragma once

#include <memory>
#include <string>

// Which of the window system's devices is a discovered pointing device, so that the pointer
// test can count the reports of the device under test alone.

// A device as the window system names it: its name and, where the system says, its device
// node.
struct PointerSourceName {
    std::string name;
    std::string node;
};

class PointerDeviceMatch {
  public:
    virtual ~PointerDeviceMatch() = default;
    // The name the device's reports should carry; empty when the device cannot be found.
    virtual std::string expectedName() const = 0;
    virtual bool isDevice(const PointerSourceName& source) const = 0;
};

// The match for the device with this plug-and-play id (the pointing-device class's
// PNPDeviceID; on Linux the device's input node, "class/input/inputN"). Never null: a device
// that cannot be found matches no source.
std::unique_ptr<PointerDeviceMatch> pointerDeviceMatch(const std::string& pnpDeviceId);
