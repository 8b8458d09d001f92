#include "platform/linux/pointing_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mouse/pointing_device_discovery.h"
#include "platform/host_name.h"
#include "platform/linux/pointing_devices_classify.h"
#include "platform/pointer_sources.h"
#include "support/debug_log_capture.h"
#include "support/environment_variable.h"

namespace {

TEST(InputBitmap, ParsesWordsMostSignificantFirst) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<unsigned long> words;  // least significant first
    };
    const Case cases[] = {
        {"0\n", true, {0}},
        {"70000 0 0 0 0", true, {0, 0, 0, 0, 0x70000}},
        {"903", true, {0x903}},
        {"ffffffffffffffff 1", true, {1, 0xffffffffffffffffUL}},
        {"1ffffffffffffffff", false, {}},  // wider than a word
        {"", false, {}},
        {"\n", false, {}},
        {"70000 0 zz", false, {}},
        {"0x7", false, {}},
        {"-1", false, {}},
    };
    static_assert(sizeof(unsigned long) == 8, "the cases are written for 64-bit words");
    for (const Case& c : cases) {
        std::vector<unsigned long> words{42};
        EXPECT_EQ(parseInputBitmap(c.text, words), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(words, c.words) << c.text;
        }
    }
}

TEST(InputClassification, KindsOfInputNodes) {
    const char* keyboardKeys = "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe";
    struct Case {
        const char* what;
        InputNodeTexts texts;
        bool pointing;
        uint32_t type = 0, buttons = 0, interface = 0;
    };
    const Case cases[] = {
        {"USB mouse", {"17", "70000 0 0 0 0", "903", "0", "0", "0003", "Mouse"}, true, 3, 3, 162},
        {"PS/2 mouse, old kernel without properties",
         {"7", "70000 0 0 0 0", "103", "0", "", "0011", "ImPS/2 Generic Wheel Mouse"},
         true,
         3,
         3,
         4},
        {"trackball by name",
         {"7", "30000 0 0 0 0", "3", "0", "0", "0003", "USB TrackBall"},
         true,
         4,
         2,
         162},
        {"pointing stick",
         {"7", "70000 0 0 0 0", "3", "0", "21", "0011", "TPPS/2 IBM TrackPoint"},
         true,
         5,
         3,
         4},
        {"touchpad",
         {"b", "6420 30000 0 0 0 0", "0", "260800011000003", "5", "0011", "TouchPad"},
         true,
         7,
         2,
         4},
        {"touchpad whose name says trackball",
         {"b", "6420 30000 0 0 0 0", "0", "260800011000003", "1", "0011", "Trackball Pad"},
         true,
         7,
         2,
         4},
        {"pointing stick on a touchpad node",
         {"b", "420 70000 0 0 0 0", "0", "3", "21", "0011", "Stick"},
         true,
         5,
         3,
         4},
        {"absolute mouse of a virtual machine",
         {"1f", "1f0000 0 0 0 0", "140", "3", "0", "0001", "QEMU Tablet"},
         true,
         3,
         5,
         1},
        {"sixteen-button absolute pointer",
         {"1f", "ffff0000 0 0 0 0", "900", "3", "0", "0003", "VMware VMware Virtual USB Mouse"},
         true,
         3,
         16,
         162},
        {"serial mouse", {"7", "30000 0 0 0 0", "3", "0", "0", "0013", "Serial"}, true, 3, 2, 3},
        {"HIL mouse", {"7", "30000 0 0 0 0", "3", "0", "0", "0004", "HIL"}, true, 3, 2, 6},
        {"ADB mouse", {"7", "10000 0 0 0 0", "3", "0", "0", "0017", "ADB"}, true, 3, 1, 8},
        {"Bluetooth mouse", {"17", "ff0000 0 0 0 0", "903", "0", "0", "0005", "BT"}, true, 3, 8, 1},
        {"buttons up to 0x11f are counted",
         {"17", "ffff0000 0 0 0 0", "3", "0", "0", "0003", "Many"},
         true,
         3,
         16,
         162},
        {"BTN_JOYSTICK is no mouse button",
         {"17", "100070000 0 0 0 0", "3", "0", "0", "0003", "Mouse with trigger"},
         true,
         3,
         3,
         162},
        {"pen tablet", {"1b", "1c03 0 0 0 0 0", "0", "3000003", "1", "0003", "Pen"}, false},
        {"pen display", {"1b", "1c03 0 0 0 0 0", "0", "f000003", "2", "0003", "Pen"}, false},
        {"tablet pad with mouse buttons",
         {"b", "800 630000 0 0 0 0", "0", "3", "0", "0003", "Pad"},
         false},
        {"pen tablet that also moves relatively",
         {"1f", "c01 70000 0 0 0 0", "3", "3", "0", "0003", "Tablet"},
         false},
        {"touchscreen",
         {"1b", "400 0 0 0 0 0", "0", "260800000000003", "2", "0018", "ELAN"},
         false},
        {"touchscreen without the direct property",
         {"b", "400 0 0 0 0 0", "0", "3", "0", "0003", "eGalax"},
         false},
        {"finger tools on the screen",
         {"b", "6420 10000 0 0 0 0", "0", "3", "2", "0018", "Direct"},
         false},
        {"mouse that also reports touch",
         {"17", "400 70000 0 0 0 0", "3", "0", "0", "0003", "Touch mouse"},
         false},
        {"only buttons above BTN_TASK",
         {"17", "ff000000 0 0 0 0", "3", "0", "0", "0003", "High"},
         false},
        {"button bits without EV_KEY", {"5", "70000 0 0 0 0", "3", "0", "0", "0003", "Odd"}, false},
        {"absolute bits without EV_ABS",
         {"3", "6420 30000 0 0 0 0", "0", "3", "0", "0011", "Odd"},
         false},
        {"keyboard", {"120013", keyboardKeys, "0", "0", "0", "0011", "AT keyboard"}, false},
        {"virtual pointer", {"7", "70000 0 0 0 0", "3", "0", "0", "0006", "uinput"}, false},
        {"wheel without motion", {"7", "70000 0 0 0 0", "100", "0", "0", "0003", "Wheel"}, false},
        {"motion without buttons", {"5", "0", "3", "0", "0", "0003", "Nothing"}, false},
        {"joystick", {"b", "ffff00000000 0 0 0 0", "0", "3", "0", "0003", "Pad"}, false},
        {"relative bits without EV_REL",
         {"3", "70000 0 0 0 0", "3", "0", "0", "0003", "Odd"},
         false},
        {"unparsable capability", {"7", "70000 0 0 0 0", "x3", "0", "0", "0003", "Bad"}, false},
        {"unparsable bus", {"7", "70000 0 0 0 0", "3", "0", "0", "00 11", "Bad"}, false},
    };
    for (const Case& c : cases) {
        const std::optional<PointingClassification> kind = classifyInputNode(c.texts);
        ASSERT_EQ(kind.has_value(), c.pointing) << c.what;
        if (c.pointing) {
            EXPECT_EQ(kind->pointingType, c.type) << c.what;
            EXPECT_EQ(kind->numberOfButtons, c.buttons) << c.what;
            EXPECT_EQ(kind->deviceInterface, c.interface) << c.what;
        }
        // Every node left out is given a reason; a pointing device is given none.
        std::string reason = "unset";
        classifyInputNode(c.texts, &reason);
        EXPECT_EQ(reason == "unset", c.pointing) << c.what << ": " << reason;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

std::string optionalText(const std::optional<std::string>& text) {
    return text ? *text : "-";
}
std::string optionalNumber(const std::optional<uint32_t>& number) {
    return number ? std::to_string(*number) : "-";
}

// One line per record: id|name|manufacturer|driver|rate|resolution|type|buttons|interface.
std::vector<std::string> listed(const std::string& tree) {
    SysfsRoot root(tree);
    std::vector<std::string> lines;
    for (const PointingDeviceRecord& r : listPointingDevices()) {
        lines.push_back(r.deviceId + "|" + optionalText(r.name) + "|" +
                        optionalText(r.manufacturer) + "|" + optionalText(r.driver) + "|" +
                        optionalNumber(r.sampleRate) + "|" + optionalNumber(r.resolution) + "|" +
                        std::to_string(r.pointingType) + "|" + std::to_string(r.numberOfButtons) +
                        "|" + std::to_string(r.deviceInterface));
    }
    return lines;
}

TEST(PointingDeviceList, FixtureTrees) {
    struct Case {
        const char* tree;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"sysfs-ps2", {"class/input/input1|ImPS/2 Generic Wheel Mouse|-|psmouse|100|200|3|3|4"}},
        {"sysfs-usb",
         {"class/input/input3|Logitech USB Optical Mouse|Logitech|hid-generic|-|-|3|3|162",
          "class/input/input12|Kensington Slimblade Trackball|Kensington|hid-generic|-|-|4|4|162",
          "class/input/input15|USB Human Interface Device|-|hid-generic|-|-|3|5|162"}},
        {"sysfs-laptop",
         {"class/input/input5|SynPS/2 Synaptics TouchPad|-|psmouse|80|200|7|2|4",
          "class/input/input7|TPPS/2 IBM TrackPoint|-|psmouse|100|200|5|3|4"}},
        // Vanished, half-read, garbled and oversized nodes are left out; odd values are missing.
        {"sysfs-damaged",
         {"class/input/input1|PS/2 Generic Mouse|-|psmouse|0|0|3|3|4",
          "class/input/input5|Odd Values Mouse|-|-|-|-|3|3|4",
          "class/input/input6|PixArt USB Optical Mouse|-|-|-|-|3|3|162"}},
        // A node without a name file is still a device.
        {"sysfs-nameless", {"class/input/input1|-|-|psmouse|100|200|3|3|4"}},
        {"no-such-tree", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(c.tree), c.lines) << c.tree;
    }
}

// Every input node of the fixture trees: whether it is listed and, if so, how it is described.
TEST(PointingDeviceList, KindsOfDevicesInFixtureTrees) {
    struct Case {
        const char* tree;
        const char* node;
        bool listed;
        uint32_t type = 0, buttons = 0;
        const char* description = "";
    };
    const Case cases[] = {
        {"sysfs-ps2", "input0", false},  // keyboard
        {"sysfs-ps2", "input1", true, 3, 3, "PS/2 Mouse"},
        {"sysfs-usb", "input3", true, 3, 3, "USB Mouse"},
        {"sysfs-usb", "input7", false},  // virtual bus
        {"sysfs-usb", "input12", true, 4, 4, "USB Mouse"},
        {"sysfs-usb", "input15", true, 3, 5, "USB Mouse"},
        {"sysfs-laptop", "input0", false},  // keyboard
        {"sysfs-laptop", "input5", true, 7, 2, "PS/2 Mouse"},
        {"sysfs-laptop", "input7", true, 5, 3, "PS/2 Mouse"},
        {"sysfs-laptop", "input13", false},                         // touchscreen
        {"sysfs-workstation", "input3", true, 3, 11, "USB Mouse"},  // gaming mouse
        {"sysfs-workstation", "input5", false},   // pen tablet with a mouse tool's buttons
        {"sysfs-workstation", "input8", false},   // pen tablet
        {"sysfs-workstation", "input9", false},   // tablet pad with BTN_LEFT
        {"sysfs-workstation", "input12", false},  // pen display
        {"sysfs-workstation", "input14", false},  // touchscreen without the direct property
        {"sysfs-workstation", "input20", true, 5, 3, "unknown"},  // keyboard with pointing stick
        {"sysfs-qemu", "input0", false},                          // power button
        {"sysfs-qemu", "input1", false},                          // keyboard
        {"sysfs-qemu", "input3", true, 3, 5, "PS/2 Mouse"},
        {"sysfs-qemu", "input5", true, 3, 3, "USB Mouse"},        // absolute tablet
        {"sysfs-convertible", "input0", false},                   // keyboard
        {"sysfs-convertible", "input11", false},                  // pen display
        {"sysfs-convertible", "input12", false},                  // its touchscreen
        {"sysfs-convertible", "input14", true, 7, 1, "unknown"},  // clickpad
        {"sysfs-dualpoint", "input0", false},                     // keyboard
        {"sysfs-dualpoint", "input2", true, 7, 3, "PS/2 Mouse"},  // touchpad with buttons
        {"sysfs-dualpoint", "input3", true, 5, 3, "PS/2 Mouse"},
    };
    std::map<std::string, std::map<std::string, PointingDeviceRecord>> trees;
    for (const Case& c : cases) {
        if (!trees.contains(c.tree)) {
            SysfsRoot root(c.tree);
            auto& records = trees[c.tree];
            for (const PointingDeviceRecord& r : listPointingDevices()) {
                records.emplace(r.deviceId, r);
            }
        }
    }
    std::map<std::string, size_t> nodesPerTree;
    for (const Case& c : cases) {
        ++nodesPerTree[c.tree];
        const std::string where = std::string(c.tree) + " " + c.node;
        const auto& records = trees[c.tree];
        const auto found = records.find(std::string("class/input/") + c.node);
        const bool listed = found != records.end();
        EXPECT_EQ(listed, c.listed) << where;
        if (listed && c.listed) {
            EXPECT_EQ(found->second.pointingType, c.type) << where;
            EXPECT_EQ(found->second.numberOfButtons, c.buttons) << where;
            EXPECT_EQ(interfaceLabel(found->second.deviceInterface), c.description) << where;
        }
    }
    // Every input node of each tree is in the table.
    for (const auto& [tree, count] : nodesPerTree) {
        size_t nodes = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(SysfsRoot::path(tree) + "/class/input")) {
            nodes += std::filesystem::exists(entry.path() / "capabilities") ? 1 : 0;
        }
        EXPECT_EQ(nodes, count) << tree;
    }
}

// The debug lines of the nodes that one listing of the tree leaves out.
std::string leftOutLines(const std::string& tree) {
    SysfsRoot root(tree);
    const DebugLogCapture log;
    listPointingDevices();
    return log.text();
}

TEST(PointingDeviceList, EveryNodeLeftOutSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"sysfs-ps2", "Input node class/input/input0 left out: no pointer motion with buttons\n"},
        {"sysfs-usb", "Input node class/input/input7 left out: virtual bus\n"},
        {"sysfs-laptop",
         "Input node class/input/input0 left out: no pointer motion with buttons\n"
         "Input node class/input/input13 left out: touchscreen\n"},
        {"sysfs-workstation",
         "Input node class/input/input5 left out: tablet\n"
         "Input node class/input/input8 left out: tablet\n"
         "Input node class/input/input9 left out: tablet\n"
         "Input node class/input/input12 left out: tablet\n"
         "Input node class/input/input14 left out: touchscreen\n"},
        {"sysfs-convertible",
         "Input node class/input/input0 left out: no pointer motion with buttons\n"
         "Input node class/input/input11 left out: tablet\n"
         "Input node class/input/input12 left out: touchscreen\n"},
        {"sysfs-damaged",
         "Input node class/input/input0 left out: no readable capabilities/ev\n"
         "Input node class/input/input2 left out: no readable capabilities/rel\n"
         "Input node class/input/input3 left out: capabilities that do not parse\n"
         "Input node class/input/input4 left out: a name that cannot be read\n"},
        {"no-such-tree", ""},
    };
    for (const auto& [tree, lines] : cases) {
        EXPECT_EQ(leftOutLines(tree), lines) << tree;
    }
}

TEST(PointingDeviceList, TreeWithoutInputClass) {
    // The fixtures folder itself is a root with no class/input below it.
    EXPECT_TRUE(listed("").empty());
}

TEST(PointingDeviceList, HostName) {
    EXPECT_FALSE(hostName().empty());
}

}  // namespace

namespace {

// The device under test among X11's devices: by its input node's name, or by the device node
// where the X device names one (two mice of one model share a name).
TEST(PointerDeviceMatch, InputNodeNameOrEventNode) {
    SysfsRoot root("sysfs-xtest");
    struct Case {
        const char* pnpDeviceId;
        PointerSourceName source;
        bool matches;
    };
    const std::string name = "Virtual core XTEST pointer";
    const Case cases[] = {
        {"class/input/input7", {name, ""}, true},
        {"class/input/input7", {name, "/dev/input/event7"}, true},
        {"class/input/input7", {name, "/dev/input/event9"}, false},
        {"class/input/input7", {"Renamed pointer", "/dev/input/event7"}, true},
        {"class/input/input7", {"Virtual core XTEST pointer ", ""}, false},
        {"class/input/input7", {"virtual core xtest pointer", ""}, false},
        {"class/input/input9", {name, ""}, false},
        // Only discovery's own form names a node: nothing else is looked up.
        {"class/input/../input/input7", {name, ""}, false},
        {"class/input/input7/..", {name, ""}, false},
        {"", {"", ""}, false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<PointerDeviceMatch> match = pointerDeviceMatch(c.pnpDeviceId);
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(match->isDevice(c.source), c.matches)
            << c.pnpDeviceId << " " << c.source.name << " " << c.source.node;
    }
    EXPECT_EQ(pointerDeviceMatch("class/input/input7")->expectedName(), name);
    EXPECT_EQ(pointerDeviceMatch("class/input/input9")->expectedName(), "");
}

// Discovery gives each device its input node as the plug-and-play id.
TEST(PointerDeviceMatch, DiscoveryNamesTheInputNode) {
    SysfsRoot root("sysfs-xtest");
    const std::vector<PointingDeviceRecord> devices = listPointingDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].deviceId, "class/input/input7");
    EXPECT_EQ(devices[0].deviceInterface, kDeviceInterfaceUsb);
}

}  // namespace
