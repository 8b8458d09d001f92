// The device under test among X11's input devices: an XInput2 slave device carries the name of
// the kernel's input node and, where the driver sets it, the "Device Node" property naming the
// node's /dev/input/eventN.
#include "platform/pointer_sources.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/linux/sysfs_files.h"

namespace fs = std::filesystem;

namespace {

bool digitsAfter(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The input node's name and event device, read once.
class InputNodeMatch : public PointerDeviceMatch {
  public:
    explicit InputNodeMatch(const std::string& pnpDeviceId) {
        // Discovery names nodes "class/input/inputN"; anything else names no node of ours.
        const std::string prefix = "class/input/";
        if (pnpDeviceId.size() <= prefix.size() ||
            pnpDeviceId.compare(0, prefix.size(), prefix) != 0 ||
            !digitsAfter(pnpDeviceId.substr(prefix.size()), "input")) {
            return;
        }
        const fs::path node = sysfsRoot() / pnpDeviceId;
        if (std::optional<std::string> text = readSysfsAttribute(node / "name")) {
            if (!text->empty() && text->back() == '\n') {
                text->pop_back();
            }
            name = *text;
        }
        std::error_code error;
        fs::directory_iterator it(node, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const std::string entry = it->path().filename().string();
            if (digitsAfter(entry, "event")) {
                eventNode = "/dev/input/" + entry;
                break;
            }
        }
    }

    std::string expectedName() const override { return name; }

    // The device node decides where both are known: two mice of one model share a name.
    bool isDevice(const PointerSourceName& source) const override {
        if (!source.node.empty() && !eventNode.empty()) {
            return source.node == eventNode;
        }
        return !name.empty() && source.name == name;
    }

  private:
    std::string name;
    std::string eventNode;
};

}  // namespace

std::unique_ptr<PointerDeviceMatch> pointerDeviceMatch(const std::string& pnpDeviceId) {
    try {
        return std::make_unique<InputNodeMatch>(pnpDeviceId);
    } catch (const std::exception&) {
        // A path the library cannot represent: a device that matches nothing.
        return std::make_unique<InputNodeMatch>("");
    }
}
