#include "platform/usb_tree.h"

#include "platform/windows/windows_api.h"

#include <winioctl.h>
// After windows.h and winioctl.h, whose types and CTL_CODE the USB request layouts use.
#include <usbioctl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/windows/usb_device_io.h"
#include "platform/windows/wide_text.h"

namespace {

// The request layouts as the hub and host controller drivers fill them.
constexpr uint32_t kRootHubNameSize = sizeof(USB_ROOT_HUB_NAME);
constexpr uint32_t kNodeInformationSize = sizeof(USB_NODE_INFORMATION);
constexpr uint32_t kConnectionInformationSize = 329;  // room for the pipes of a device
constexpr uint32_t kConnectionNameSize = sizeof(USB_NODE_CONNECTION_NAME);
constexpr uint32_t kDescriptorRequestSize = sizeof(USB_DESCRIPTOR_REQUEST);
constexpr size_t kPortCountOffset =
    offsetof(USB_NODE_INFORMATION, u) + offsetof(USB_HUB_DESCRIPTOR, bNumberOfPorts);
constexpr size_t kDeviceIsHubOffset = offsetof(USB_NODE_CONNECTION_INFORMATION, DeviceIsHub);
constexpr size_t kConnectionStatusOffset =
    offsetof(USB_NODE_CONNECTION_INFORMATION, ConnectionStatus);
constexpr size_t kRootHubNameOffset = offsetof(USB_ROOT_HUB_NAME, RootHubName);
constexpr size_t kNodeNameOffset = offsetof(USB_NODE_CONNECTION_NAME, NodeName);
// Longer names than this are no names a driver gives; such an answer is unreadable.
constexpr uint32_t kMaxNameBytes = 4096;
constexpr uint16_t kConfigurationDescriptorValue = USB_CONFIGURATION_DESCRIPTOR_TYPE << 8;

static_assert(kRootHubNameSize == 6 && kNodeInformationSize == 76 && kConnectionNameSize == 10);
static_assert(kPortCountOffset == 6 && kDeviceIsHubOffset == 24 && kConnectionStatusOffset == 31);
static_assert(kDescriptorRequestSize == 12);

uint32_t readUlong(const std::vector<uint8_t>& buffer, size_t offset) {
    ULONG value = 0;
    std::memcpy(&value, buffer.data() + offset, sizeof(value));
    return value;
}

void writeUlong(std::vector<uint8_t>& buffer, size_t offset, uint32_t value) {
    const ULONG stored = value;
    std::memcpy(buffer.data() + offset, &stored, sizeof(stored));
}

// The UTF-16 name from `offset` up to the end of what the driver wrote.
std::string nameAt(const std::vector<uint8_t>& buffer, size_t offset, size_t written) {
    if (written <= offset) {
        return {};
    }
    std::vector<wchar_t> units((written - offset) / sizeof(wchar_t));
    std::memcpy(units.data(), buffer.data() + offset, units.size() * sizeof(wchar_t));
    return utf8FromUtf16(units.data(), units.size());
}

class IoControlUsbTree : public UsbTree {
  public:
    explicit IoControlUsbTree(std::unique_ptr<UsbDeviceIo> io) : io(std::move(io)) {}

    int openHostController(int index) override { return io->openHostController(index); }

    std::string rootHubName(int controller) override {
        return variableName(controller, IOCTL_USB_GET_ROOT_HUB_NAME, 0, kRootHubNameSize,
                            offsetof(USB_ROOT_HUB_NAME, ActualLength), kRootHubNameOffset, false);
    }

    int openHub(const std::string& path) override { return io->openHub(path); }

    bool hubPortCount(int hub, int& portCount) override {
        std::vector<uint8_t> buffer(kNodeInformationSize);
        if (!request(hub, IOCTL_USB_GET_NODE_INFORMATION, buffer, true, kPortCountOffset + 1)) {
            return false;
        }
        portCount = buffer[kPortCountOffset];
        return true;
    }

    bool connectionInformation(int hub, int port, UsbConnectionInformation& info) override {
        std::vector<uint8_t> buffer(kConnectionInformationSize);
        writeUlong(buffer, 0, static_cast<uint32_t>(port));
        if (!request(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, buffer, true,
                     kConnectionStatusOffset + sizeof(ULONG))) {
            return false;
        }
        info.deviceIsHub = buffer[kDeviceIsHubOffset] != 0;
        info.connected = readUlong(buffer, kConnectionStatusOffset) != NoDeviceConnected;
        return true;
    }

    bool configurationDescriptor(int hub, int port, uint16_t length,
                                 std::vector<uint8_t>& data) override {
        std::vector<uint8_t> buffer(kDescriptorRequestSize + length);
        USB_DESCRIPTOR_REQUEST header{};
        header.ConnectionIndex = static_cast<ULONG>(port);
        header.SetupPacket.wValue = kConfigurationDescriptorValue;
        header.SetupPacket.wIndex = 0;
        header.SetupPacket.wLength = length;
        std::memcpy(buffer.data(), &header, kDescriptorRequestSize);
        const size_t written = request(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, buffer,
                                       true, kDescriptorRequestSize);
        if (written == 0) {
            return false;
        }
        data.assign(buffer.begin() + kDescriptorRequestSize, buffer.begin() + written);
        return true;
    }

    std::string nodeConnectionName(int hub, int port) override {
        return variableName(hub, IOCTL_USB_GET_NODE_CONNECTION_NAME, static_cast<uint32_t>(port),
                            kConnectionNameSize, offsetof(USB_NODE_CONNECTION_NAME, ActualLength),
                            kNodeNameOffset, true);
    }

    void close(int handle) override { io->close(handle); }

  private:
    std::unique_ptr<UsbDeviceIo> io;

    // Sends `buffer` (as input too when `withInput`) and answers how many bytes the driver
    // wrote into it; 0 for a failed request, an answer shorter than `minimum` or one that
    // claims more than the buffer holds.
    size_t request(int handle, uint32_t code, std::vector<uint8_t>& buffer, bool withInput,
                   size_t minimum) {
        const uint32_t size = static_cast<uint32_t>(buffer.size());
        uint32_t returned = 0;
        if (!io->control(handle, code, withInput ? buffer.data() : nullptr, withInput ? size : 0,
                         buffer.data(), size, returned) ||
            returned > size || returned < minimum) {
            return 0;
        }
        return returned;
    }

    // A name of driver-given length: a first request of `fixedSize` bytes tells the length,
    // a second one into a buffer of that length gives the name. Names of ports carry the
    // connection index in both requests.
    std::string variableName(int handle, uint32_t code, uint32_t connectionIndex,
                             uint32_t fixedSize, size_t lengthOffset, size_t nameOffset,
                             bool indexed) {
        std::vector<uint8_t> probe(fixedSize);
        if (indexed) {
            writeUlong(probe, 0, connectionIndex);
        }
        if (request(handle, code, probe, true, lengthOffset + sizeof(ULONG)) == 0) {
            return {};
        }
        const uint32_t length = readUlong(probe, lengthOffset);
        if (length <= fixedSize || length > kMaxNameBytes) {
            return {};
        }
        std::vector<uint8_t> buffer(length);
        if (indexed) {
            writeUlong(buffer, 0, connectionIndex);
        }
        const size_t written = request(handle, code, buffer, indexed, nameOffset);
        if (written == 0) {
            return {};
        }
        return nameAt(buffer, nameOffset, written);
    }
};

}  // namespace

std::unique_ptr<UsbTree> makeIoControlUsbTree(std::unique_ptr<UsbDeviceIo> io) {
    return std::make_unique<IoControlUsbTree>(std::move(io));
}

std::unique_ptr<UsbTree> openUsbTree() {
    return makeIoControlUsbTree(openSystemUsbDeviceIo());
}
