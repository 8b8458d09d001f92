/*
 * Looks for boot-protocol mice by walking the USB tree from the host controllers down through the
 * hubs. scan opens each controller and hands its root hub to scanHub; scanHub and scanPorts call
 * each other to descend into attached hubs. For each connected port, countBootMice fetches the
 * configuration descriptor and adds what countBootMiceInConfiguration finds to mouseCount. Handles
 * are closed by the function that opened them, after everything below has been visited.
 */
#include "mouse/usb_mouse_scan.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/debug_log.h"

namespace {

constexpr int kHostControllers = 16;
constexpr uint16_t kConfigurationHeader = 9;
constexpr size_t kFirstInterface = 9;
// A configuration descriptor and an interface descriptor take 9 bytes each, so the first byte
// behind both is at 18.
constexpr size_t kAfterFirstInterface = 18;
constexpr int kMaxHops = 10;
constexpr uint8_t kInterfaceDescriptor = 4;
constexpr uint8_t kClassHid = 3;
constexpr uint8_t kSubclassBoot = 1;
constexpr uint8_t kProtocolKeyboard = 1;
constexpr uint8_t kProtocolMouse = 2;

// Class, subclass and protocol of the interface descriptor at `offset`; false when they lie
// beyond the data.
bool interfaceCodes(const uint8_t* data, size_t size, size_t offset, uint8_t& interfaceClass,
                    uint8_t& subclass, uint8_t& protocol) {
    // The last byte read is offset + 7, so an interface at offset 9 needs at least 17 bytes of
    // data.
    if (offset + 7 >= size) {
        return false;
    }
    interfaceClass = data[offset + 5];
    subclass = data[offset + 6];
    protocol = data[offset + 7];
    return true;
}

}  // namespace

// The first interface decides whether the search goes on at all: if it is neither boot keyboard
// nor boot mouse, the result is 0 whatever follows. For a keyboard with a 9-byte HID and a 7-byte
// endpoint descriptor, the walk goes 18, 27, 34; a boot mouse interface at 34 makes the result 1.
int countBootMiceInConfiguration(const uint8_t* data, size_t size) {
    uint8_t interfaceClass = 0;
    uint8_t subclass = 0;
    uint8_t protocol = 0;
    // The size test must come first, because it guards the read of the type byte at offset 10.
    if (data == nullptr || size <= kFirstInterface + 1 ||
        data[kFirstInterface + 1] != kInterfaceDescriptor ||
        !interfaceCodes(data, size, kFirstInterface, interfaceClass, subclass, protocol) ||
        interfaceClass != kClassHid || subclass != kSubclassBoot ||
        (protocol != kProtocolKeyboard && protocol != kProtocolMouse)) {
        return 0;
    }
    int mice = protocol == kProtocolMouse ? 1 : 0;

    // The next interface descriptor, reached by the length bytes of the descriptors between.
    size_t offset = kAfterFirstInterface;
    // The type is tested before the hop limit, so an interface reached by the tenth hop still
    // counts.
    for (int hops = 0;; ++hops) {
        if (offset + 1 >= size) {
            return mice;
        }
        if (data[offset + 1] == kInterfaceDescriptor) {
            break;
        }
        // A zero length would never move on.
        if (hops == kMaxHops || data[offset] == 0) {
            return mice;
        }
        offset += data[offset];
    }
    // Only the interface at which the walk stopped is examined, so the result never exceeds 2.
    if (interfaceCodes(data, size, offset, interfaceClass, subclass, protocol) &&
        interfaceClass == kClassHid && subclass == kSubclassBoot && protocol == kProtocolMouse) {
        ++mice;
    }
    return mice;
}

UsbScanner::UsbScanner(UsbTree* tree, const SystemVersion& version)
    : systemVersion(version), tree(tree) {}

// The counters are not reset here, so each walk needs a fresh scanner for its totals to be its
// own.
bool UsbScanner::scan() {
    for (int index = 0; index < kHostControllers; ++index) {
        int handle = openHostController(index);
        if (handle == kUsbNoHandle) {
            // A controller that does not open is skipped, since a higher index may still exist.
            continue;
        }
        ++controllerCount;
        controllerIndex = index;
        controllerHandle = handle;
        // This reads through controllerHandle, so the handle must be stored first, and the name
        // must be known before the hub path is built.
        readRootHubName();
        scanHub(kUsbDevicePathPrefix + rootHubName);
        tree->close(controllerHandle);
        controllerHandle = kUsbNoHandle;
    }
    return mouseCount > 0;
}

int UsbScanner::openHostController(int index) {
    if (tree == nullptr || !systemVersion.usbWalkSupported) {
        return kUsbNoHandle;
    }
    return tree->openHostController(index);
}

void UsbScanner::readRootHubName() {
    rootHubName = tree->rootHubName(controllerHandle);
}

// An early stop reported by scanPorts is dropped here, so it ends only this hub's ports and not
// those of the hub above.
void UsbScanner::scanHub(const std::string& path) {
    int hub = tree->openHub(path);
    if (hub == kUsbNoHandle) {
        return;
    }
    int portCount = 0;
    if (tree->hubPortCount(hub, portCount)) {
        scanPorts(hub, portCount);
    }
    tree->close(hub);
}

bool UsbScanner::scanPorts(int hub, int portCount) {
    bool stopped = false;
    // USB numbers hub ports from 1.
    for (int port = 1; port <= portCount && !stopped; ++port) {
        UsbConnectionInformation info;
        if (!tree->connectionInformation(hub, port, info)) {
            continue;
        }
        if (info.connected) {
            countBootMice(hub, port);
            if (info.deviceIsHub) {
                // A hub that cannot be read ends the scan of the hub it hangs on.
                int external = tree->openHub(kUsbDevicePathPrefix + nodeConnectionName(hub, port));
                int ports = 0;
                if (external == kUsbNoHandle || !tree->hubPortCount(external, ports)) {
                    stopped = true;
                }
                if (external != kUsbNoHandle) {
                    tree->close(external);
                }
            }
        }
        if (info.deviceIsHub) {
            scanHub(kUsbDevicePathPrefix + nodeConnectionName(hub, port));
        }
    }
    return !stopped;
}

void UsbScanner::countBootMice(int hub, int port) {
    std::vector<uint8_t> header;
    // Bytes 2 and 3 hold the total length, so fewer than 4 bytes are of no use.
    if (!tree->configurationDescriptor(hub, port, kConfigurationHeader, header) ||
        header.size() < 4) {
        return;
    }
    // The length is little-endian: bytes 0x22 and 0x01 give 0x0122, or 290. The second request
    // then asks for the whole block.
    uint16_t totalLength = static_cast<uint16_t>(header[2] | (header[3] << 8));
    if (totalLength < kConfigurationHeader) {
        return;
    }
    std::vector<uint8_t> configuration;
    if (!tree->configurationDescriptor(hub, port, totalLength, configuration)) {
        return;
    }
    // The device may return fewer bytes than its configuration claims.
    size_t size = std::min<size_t>(configuration.size(), totalLength);
    mouseCount += countBootMiceInConfiguration(configuration.data(), size);
}

std::string UsbScanner::nodeConnectionName(int hub, int port) {
    return tree->nodeConnectionName(hub, port);
}

bool usbMousePresent(UsbTree& tree, const SystemVersion& version, UsbScanner* lastScan) {
    UsbScanner scanner(&tree, version);
    bool found = version.usbWalkSupported && scanner.scan();
    if (version.usbWalkSupported) {
        debugLog("USB tree walk: %d host controllers found\n", scanner.controllerCount);
    }
    // The copy would otherwise keep pointing at a tree that the caller may destroy once this
    // returns.
    if (lastScan != nullptr) {
        *lastScan = scanner;
        lastScan->detach();
    }
    return found;
}

bool usbMousePresent(UsbScanner* lastScan) {
    SystemVersion version = readSystemVersion();
    // Checked before the tree is opened, so an unsupported system is never asked for one; lastScan
    // still receives the version with zero counts.
    if (!version.usbWalkSupported) {
        if (lastScan != nullptr) {
            *lastScan = UsbScanner(nullptr, version);
        }
        return false;
    }
    std::unique_ptr<UsbTree> tree = openUsbTree();
    return usbMousePresent(*tree, version, lastScan);
}
