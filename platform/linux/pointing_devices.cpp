// Pointing devices from the input class of sysfs. The root is DURIZER_SYSFS_ROOT (default
// "/sys"), so that a saved copy of a machine's tree can be examined as well.
#include "platform/linux/pointing_devices.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/file_read.h"
#include "platform/linux/pointing_devices_classify.h"
#include "platform/linux/sysfs_files.h"
#include "platform/platform_log.h"

namespace fs = std::filesystem;

namespace {

// Ancestors examined on the way from an input node to its USB device.
constexpr int kAncestorLimit = 32;

// An attribute without its line end.
std::optional<std::string> readLine(const fs::path& path) {
    std::optional<std::string> text = readSysfsAttribute(path);
    if (text && !text->empty() && text->back() == '\n') {
        text->pop_back();
    }
    return text;
}

// The name attribute without its line end, and how reading it went.
FileReadStatus readNameLine(const fs::path& path, std::optional<std::string>& name) {
    FileReadResult file = readRegularFile(path.string(), {.limit = kSysfsAttributeLimit});
    if (file.status == FileReadStatus::read) {
        if (!file.content.empty() && file.content.back() == '\n') {
            file.content.pop_back();
        }
        name = std::move(file.content);
    }
    return file.status;
}

// An unsigned decimal attribute; empty when missing or not a number that fits.
std::optional<uint32_t> readNumber(const fs::path& path) {
    const std::optional<std::string> text = readLine(path);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<uint32_t>(value);
}

// The input nodes "inputN" of the class directory, in ascending N.
std::vector<std::pair<unsigned long long, std::string>> inputNodes(const fs::path& classDir) {
    std::vector<std::pair<unsigned long long, std::string>> nodes;
    std::error_code error;
    fs::directory_iterator it(classDir, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() <= 5 || entry.size() > 5 + 19 || entry.compare(0, 5, "input") != 0 ||
            !std::all_of(entry.begin() + 5, entry.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        nodes.emplace_back(std::stoull(entry.substr(5)), entry);
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// The manufacturer of the USB device above a node: the nearest ancestor of its parent device
// that has idVendor. The walk stays inside the sysfs root.
std::optional<std::string> usbManufacturer(const fs::path& root, const fs::path& node) {
    std::error_code error;
    const fs::path top = fs::canonical(root, error);
    if (error) {
        return std::nullopt;
    }
    fs::path dir = fs::canonical(node / "device", error);
    if (error) {
        return std::nullopt;
    }
    for (int hop = 0; hop < kAncestorLimit; ++hop) {
        if (std::mismatch(top.begin(), top.end(), dir.begin(), dir.end()).first != top.end() ||
            dir == top) {
            return std::nullopt;  // left the tree
        }
        if (fs::exists(dir / "idVendor", error)) {
            return readLine(dir / "manufacturer");
        }
        dir = dir.parent_path();
    }
    return std::nullopt;
}

std::optional<std::string> boundDriver(const fs::path& node) {
    std::error_code error;
    const fs::path target = fs::read_symlink(node / "device" / "driver", error);
    if (error || target.filename().empty()) {
        return std::nullopt;
    }
    return target.filename().string();
}

// The debug line of a node that is not listed.
std::nullopt_t leaveOut(const std::string& entry, const std::string& reason) {
    platformLog(("Input node class/input/" + entry + " left out: " + reason + "\n").c_str());
    return std::nullopt;
}

// One node turned into a record, or empty when it is no pointing device or cannot be read.
std::optional<PointingDeviceRecord> examineNode(const fs::path& root, const std::string& entry) {
    const fs::path node = root / "class" / "input" / entry;
    InputNodeTexts texts;
    const std::pair<const char*, std::string*> files[] = {
        {"capabilities/ev", &texts.ev},   {"capabilities/key", &texts.key},
        {"capabilities/rel", &texts.rel}, {"capabilities/abs", &texts.abs},
        {"id/bustype", &texts.bustype},
    };
    for (const auto& [file, text] : files) {
        std::optional<std::string> read = readLine(node / file);
        if (!read) {
            return leaveOut(entry, std::string("no readable ") + file);
        }
        *text = std::move(*read);
    }
    // A node without a name file is still a device, lacking what its name gives; a name that
    // is there but cannot be read (oversized, not a file) makes the node as unusable as before.
    std::optional<std::string> name;
    const FileReadStatus nameStatus = readNameLine(node / "name", name);
    if (nameStatus != FileReadStatus::read && nameStatus != FileReadStatus::missing) {
        return leaveOut(entry, "a name that cannot be read");
    }
    texts.name = name.value_or("");
    texts.properties = readLine(node / "properties").value_or("");
    std::string reason;
    const std::optional<PointingClassification> kind = classifyInputNode(texts, &reason);
    if (!kind) {
        return leaveOut(entry, reason);
    }

    PointingDeviceRecord record;
    record.deviceId = "class/input/" + entry;
    record.name = name;
    record.pointingType = kind->pointingType;
    record.numberOfButtons = kind->numberOfButtons;
    record.deviceInterface = kind->deviceInterface;
    if (record.deviceInterface == kDeviceInterfaceUsb) {
        record.manufacturer = usbManufacturer(root, node);
    }
    record.driver = boundDriver(node);
    record.sampleRate = readNumber(node / "device" / "rate");
    record.resolution = readNumber(node / "device" / "resolution");

    // A device unplugged while it was read gives a mixture of old and missing values.
    if (!readSysfsAttribute(node / "capabilities" / "ev")) {
        return leaveOut(entry, "vanished while it was read");
    }
    return record;
}

}  // namespace

std::vector<PointingDeviceRecord> listPointingDevices() {
    std::vector<PointingDeviceRecord> devices;
    try {
        const fs::path root = sysfsRoot();
        for (const auto& [number, entry] : inputNodes(root / "class" / "input")) {
            if (std::optional<PointingDeviceRecord> record = examineNode(root, entry)) {
                devices.push_back(std::move(*record));
            }
        }
    } catch (const std::exception&) {
        // Out of memory or a path the library cannot represent: report what was found.
    }
    return devices;
}
