// Random attribute texts and USB descriptor bytes in a small sysfs tree: an input node and a
// USB root hub with one device on its first port. The input is one line per attribute text:
// those of kTexts for the input node, the root hub's maxchild, those of kUsbTexts for the USB
// device; the rest is the device's descriptors file. Listing the pointing devices and
// the USB walk read whatever the files hold; they must not crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_directory.h"
#include "host/system.h"
#include "mouse/usb_mouse_scan.h"
#include "platform/linux/pointing_devices.h"

namespace {

constexpr const char* kInput = "class/input/input0/";
constexpr const char* kRootHub = "bus/usb/devices/usb1/";
constexpr const char* kDevice = "bus/usb/devices/1-1/";

// The attribute files that take a line of the input each, in order.
constexpr const char* kTexts[] = {
    "capabilities/ev",  "capabilities/key", "capabilities/rel",
    "capabilities/abs", "id/bustype",       "name",
    "properties",       "device/rate",      "device/resolution",
};
constexpr const char* kUsbTexts[] = {"maxchild", "bDeviceClass"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempDir scratch("durizer-fuzz-");
    static const bool rooted = [] {
        setEnvironmentVariable("DURIZER_SYSFS_ROOT", scratch.path().c_str());
        putFile(scratch.path() + "/" + kRootHub + "bDeviceClass", "09\n");
        putFile(scratch.path() + "/bus/usb/devices/1-1:1.0/bInterfaceNumber", "00\n");
        return true;
    }();
    (void)rooted;

    const std::string root = scratch.path() + "/";
    std::string rest(reinterpret_cast<const char*>(data), size);
    for (const char* file : kTexts) {
        putFile(root + kInput + file, nextField(rest, '\n') + "\n");
    }
    putFile(root + kRootHub + "maxchild", nextField(rest, '\n') + "\n");
    for (const char* file : kUsbTexts) {
        putFile(root + kDevice + file, nextField(rest, '\n') + "\n");
    }
    putFile(root + kDevice + "descriptors", rest);

    for (const PointingDeviceRecord& device : listPointingDevices()) {
        if (device.deviceId != "class/input/input0") {
            __builtin_trap();  // only the one node exists
        }
    }
    usbMousePresent();
    return 0;
}
