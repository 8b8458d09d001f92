#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system_version.h"
#include "platform/usb_tree.h"

// The state of one walk of the USB tree looking for boot-protocol mice. Copyable; the tree is
// only used while a walk runs.
class UsbScanner {
  public:
    SystemVersion systemVersion;
    int mouseCount = 0;
    int controllerCount = 0;  // host controllers that could be opened
    int controllerIndex = 0;
    int controllerHandle = kUsbNoHandle;
    std::string rootHubName;

    UsbScanner() = default;
    UsbScanner(UsbTree* tree, const SystemVersion& version);

    // Walks host controllers 0 to 15; true when a boot mouse interface was found.
    bool scan();

    int openHostController(int index);
    void readRootHubName();
    void scanHub(const std::string& path);
    // False when the scan of this hub was stopped early (an attached hub could not be read).
    bool scanPorts(int hub, int portCount);
    void countBootMice(int hub, int port);
    std::string nodeConnectionName(int hub, int port);

    // Keeps the state but lets go of the tree (after the walk).
    void detach() { tree = nullptr; }

  private:
    UsbTree* tree = nullptr;  // not owned; set for one walk
};

// Boot-mouse interfaces of a configuration descriptor block (configuration descriptor first):
// the first interface when it is a boot keyboard or mouse, plus the next interface descriptor
// when it is a boot mouse. Reads nothing beyond `size`.
int countBootMiceInConfiguration(const uint8_t* data, size_t size);

// Whether a USB boot-protocol mouse is plugged in. A walk is made only where the system allows
// it; elsewhere the answer is false. lastScan, when given, receives the scanner's state.
bool usbMousePresent(UsbScanner* lastScan = nullptr);
bool usbMousePresent(UsbTree& tree, const SystemVersion& version, UsbScanner* lastScan = nullptr);
