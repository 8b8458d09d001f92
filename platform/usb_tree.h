#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The USB device tree, asked the questions that the host controller and hub drivers answer:
// host controllers by index, their root hubs by name, hubs by device path, and per hub port
// the connection state, the configuration descriptor and the name of an attached hub.
// Handles are small non-negative numbers; -1 is none. The USB mouse scan walks it on the
// thread that runs the test. A request that fails writes the system's reason to the debug log
// (Linux: the sysfs file and its error; Windows: the device path or control code and the
// system's message); the walk sees only false, an empty name or kUsbNoHandle, and goes on with
// the next port or controller.

inline constexpr const char* kUsbDevicePathPrefix = "\\\\.\\";
inline constexpr int kUsbNoHandle = -1;

struct UsbConnectionInformation {
    bool connected = false;
    bool deviceIsHub = false;
};

class UsbTree {
  public:
    virtual ~UsbTree() = default;
    // The host controller with this index (from 0), or kUsbNoHandle.
    virtual int openHostController(int index) = 0;
    // Name of the controller's root hub; empty when there is none.
    virtual std::string rootHubName(int controller) = 0;
    // A hub by its device path (kUsbDevicePathPrefix + name), or kUsbNoHandle.
    virtual int openHub(const std::string& path) = 0;
    // The hub's number of ports; false when the hub cannot be queried.
    virtual bool hubPortCount(int hub, int& portCount) = 0;
    // What is attached to port (from 1); false when the request fails.
    virtual bool connectionInformation(int hub, int port, UsbConnectionInformation& info) = 0;
    // Up to `length` bytes of the configuration descriptor (index 0) of the device on port;
    // false when the request fails. Fewer bytes than asked may come back.
    virtual bool configurationDescriptor(int hub, int port, uint16_t length,
                                         std::vector<uint8_t>& data) = 0;
    // Name of the hub attached to port; empty when there is none.
    virtual std::string nodeConnectionName(int hub, int port) = 0;
    virtual void close(int handle) = 0;
};

// The system's USB tree.
std::unique_ptr<UsbTree> openUsbTree();
