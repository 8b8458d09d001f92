#include "platform/usb_tree.h"

#include "platform/platform_log.h"

namespace {

// The walk through the host controller and hub drivers is not built yet: the tree has no host
// controller, so no USB mouse is ever found.
class EmptyUsbTree : public UsbTree {
  public:
    int openHostController(int) override { return kUsbNoHandle; }
    std::string rootHubName(int) override { return {}; }
    int openHub(const std::string&) override { return kUsbNoHandle; }
    bool hubPortCount(int, int&) override { return false; }
    bool connectionInformation(int, int, UsbConnectionInformation&) override { return false; }
    bool configurationDescriptor(int, int, uint16_t, std::vector<uint8_t>&) override {
        return false;
    }
    std::string nodeConnectionName(int, int) override { return {}; }
    void close(int) override {}
};

}  // namespace

std::unique_ptr<UsbTree> dvmOpenUsbTree() {
    platformLog("The USB tree walk is not available in this Windows build: no host controllers\n");
    return std::make_unique<EmptyUsbTree>();
}
