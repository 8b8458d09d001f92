// The USB tree read from sysfs (DURIZER_SYSFS_ROOT, default "/sys"): root hubs usbN are the
// host controllers in ascending N, the device on port p of usbN is N-p and on port p of hub
// N-x.y it is N-x.y.p; a device is connected when its directory exists.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/file_read.h"
#include "platform/linux/sysfs_files.h"
#include "platform/platform_log.h"
#include "platform/usb_tree.h"

namespace fs = std::filesystem;

namespace {

// Length of a USB device descriptor, which fills the start of the "descriptors" attribute;
// configurationDescriptor skips these bytes.
constexpr size_t kDeviceDescriptorLength = 18;
constexpr int kMaxPorts = 255;  // a hub reports its port count in one byte
constexpr const char* kHubClass = "09";

// Cuts the right end first. Text of blanks alone is erased from position 0, so the second search
// finds nothing and the result is empty.
std::string trimmed(std::string text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    size_t begin = text.find_first_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

// A failed step of the walk, with the system's reason, for the debug log.
void logFailure(const std::string& what, const std::string& reason) {
    platformLog(("USB tree: " + what + ": " + reason + "\n").c_str());
}

// The first line of an attribute; `reason` says why there is none.
bool readText(const fs::path& path, std::string& text, std::string& reason) {
    FileReadResult file = readRegularFile(path.string(), {.limit = kSysfsAttributeLimit});
    if (file.status != FileReadStatus::read) {
        reason = std::move(file.reason);
        return false;
    }
    // Without a line end, find gives npos and the whole content is taken.
    text = trimmed(file.content.substr(0, file.content.find('\n')));
    return true;
}

// The first line of an attribute that may be absent.
bool readText(const fs::path& path, std::string& text) {
    std::string reason;
    return readText(path, text, reason);
}

// Names that can only stand for a device directory: no separators, no "..".
bool isDeviceName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // "usb1" and "1-2.3" pass; the colon is refused, so an interface directory such as "1-2:1.0"
    // cannot be opened as a hub.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
    });
}

// N of a root hub's name "usbN"; -1 for any other name.
long rootHubNumber(const std::string& name) {
    // The name needs at least one digit and may have nine, so the largest number is 999999999 and
    // cannot overflow even a 32-bit long.
    if (name.size() < 4 || name.compare(0, 3, "usb") != 0 || name.size() > 12) {
        return -1;
    }
    long number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// A handle is an index into `handles`, which holds the device's directory name. Apart from the
// root hub list, nothing read is kept: each question goes to the files again, so a device
// unplugged after its hub was opened shows up as gone in the next answer.
class SysfsUsbTree : public UsbTree {
  public:
    explicit SysfsUsbTree(fs::path devices) : devices(std::move(devices)) {}

    int openHostController(int index) override {
        // The root hubs are listed on the first call and then kept, so an index means the same
        // controller for the life of this object.
        if (!listed) {
            listRootHubs();
        }
        if (index < 0 || static_cast<size_t>(index) >= rootHubs.size()) {
            return kUsbNoHandle;
        }
        return open(rootHubs[index]);
    }

    std::string rootHubName(int controller) override { return nameOf(controller); }

    int openHub(const std::string& path) override {
        std::string prefix = kUsbDevicePathPrefix;
        if (path.compare(0, prefix.size(), prefix) != 0) {
            return kUsbNoHandle;
        }
        // The name is checked before it is joined to `devices`, because a separator or ".." in it
        // would lead out of that directory.
        std::string name = path.substr(prefix.size());
        if (!isDeviceName(name)) {
            logFailure("no hub at " + path, "not a device name");
            return kUsbNoHandle;
        }
        std::error_code error;
        if (!fs::is_directory(devices / name, error)) {
            logFailure("no hub at " + path,
                       error ? error.message() : std::string("not a device directory"));
            return kUsbNoHandle;
        }
        return open(name);
    }

    bool hubPortCount(int hub, int& portCount) override {
        std::string name = nameOf(hub);
        if (name.empty()) {
            return false;
        }
        std::string text;
        std::string reason;
        if (!readText(devices / name / "maxchild", text, reason)) {
            logFailure("no port count of hub " + name, reason);
            return false;
        }
        // The length test must come before std::stoi: with one to three digits it cannot throw.
        // "255" passes, "256" parses and is then refused. On failure portCount keeps the caller's
        // value.
        if (text.empty() || text.size() > 3 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(text) > kMaxPorts) {
            logFailure("no port count of hub " + name, "maxchild holds \"" + text + "\"");
            return false;
        }
        portCount = std::stoi(text);
        return true;
    }

    // An empty port is a valid answer: true with `connected` false. False means a closed or
    // unknown handle, or a port below 1. The port is not compared with the hub's port count.
    bool connectionInformation(int hub, int port, UsbConnectionInformation& info) override {
        std::string child = childName(hub, port);
        if (child.empty()) {
            return false;
        }
        std::error_code error;
        info = {};
        info.connected = fs::is_directory(devices / child, error);
        std::string deviceClass;
        // The class is read only for a connected device; one whose bDeviceClass cannot be read
        // counts as no hub.
        info.deviceIsHub = info.connected &&
                           readText(devices / child / "bDeviceClass", deviceClass) &&
                           deviceClass == kHubClass;
        return true;
    }

    // Hands back at most `length` bytes, fewer when the file ends earlier. A request for 9 bytes
    // sets a limit of 18 + 9 = 27, and what follows the first 18 becomes `data`. On failure `data`
    // is left as it was.
    bool configurationDescriptor(int hub, int port, uint16_t length,
                                 std::vector<uint8_t>& data) override {
        std::string child = childName(hub, port);
        if (child.empty()) {
            return false;
        }
        // The device descriptor comes first, then the configuration that was asked for.
        const FileReadResult file =
            readRegularFile((devices / child / "descriptors").string(),
                            {.limit = kDeviceDescriptorLength + length, .truncate = true});
        const std::string& bytes = file.content;
        if (file.status != FileReadStatus::read) {
            logFailure("no descriptors of " + child, file.reason);
            return false;
        }
        // Exactly 18 bytes is also a failure, so a true result comes with at least one byte.
        if (bytes.size() <= kDeviceDescriptorLength) {
            logFailure("no descriptors of " + child, "no configuration after the device's");
            return false;
        }
        data.assign(bytes.begin() + kDeviceDescriptorLength, bytes.end());
        return true;
    }

    // Gives the bare directory name, such as "1-2", without the prefix that openHub requires.
    // Empty for a free port, a device that is no hub, or a handle that is not open.
    std::string nodeConnectionName(int hub, int port) override {
        UsbConnectionInformation info;
        if (!connectionInformation(hub, port, info) || !info.deviceIsHub) {
            return "";
        }
        return childName(hub, port);
    }

    void close(int handle) override {
        if (handle >= 0 && static_cast<size_t>(handle) < handles.size()) {
            // The slot is emptied but stays in place: erasing it would shift the later handles
            // onto other devices. Its number is not given out again, and closing twice changes
            // nothing.
            handles[handle].clear();
        }
    }

  private:
    fs::path devices;
    bool listed = false;
    std::vector<std::string> rootHubs;  // ascending bus number
    std::vector<std::string> handles;   // device name per handle; empty once closed

    void listRootHubs() {
        // Set before the scan, so a directory that cannot be read leaves the list without
        // controllers and is not tried again.
        listed = true;
        std::vector<std::pair<long, std::string>> found;
        std::error_code error;
        for (fs::directory_iterator it(devices, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            long number = rootHubNumber(name);
            if (number >= 0) {
                found.emplace_back(number, name);
            }
        }
        // Directory order is arbitrary. The pairs sort by number first, which puts usb2 before
        // usb10; sorting the names as text would reverse them.
        std::sort(found.begin(), found.end());
        for (auto& entry : found) {
            rootHubs.push_back(entry.second);
        }
    }

    int open(const std::string& name) {
        handles.push_back(name);
        return static_cast<int>(handles.size() - 1);
    }

    // One empty string stands for a negative, unknown or closed handle, so callers need a single
    // test.
    std::string nameOf(int handle) const {
        if (handle < 0 || static_cast<size_t>(handle) >= handles.size()) {
            return "";
        }
        return handles[handle];
    }

    // usbN port p -> N-p; N-x.y port p -> N-x.y.p.
    std::string childName(int hub, int port) const {
        std::string name = nameOf(hub);
        if (name.empty() || port < 1) {
            return "";
        }
        // With port 3, "usb1" gives bus 1 and so "1-3", while "1-2" is no root hub name, gives -1
        // and becomes "1-2.3".
        long bus = rootHubNumber(name);
        if (bus >= 0) {
            return std::to_string(bus) + "-" + std::to_string(port);
        }
        return name + "." + std::to_string(port);
    }
};

}  // namespace

// Nothing is read here and the result is not null even without a USB directory; that shows only
// when the first controller is opened.
std::unique_ptr<UsbTree> openUsbTree() {
    return std::make_unique<SysfsUsbTree>(sysfsRoot() / "bus" / "usb" / "devices");
}
