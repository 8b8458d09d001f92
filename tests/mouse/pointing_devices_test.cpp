/*
 * Checks how Linux input nodes become pointing device records, from the inside out. First comes
 * the parser for capability bitmaps, then the classifier that turns the texts of one node into a
 * kind, a button count and an interface, and last the listing of whole fixture trees, which also
 * covers names, drivers and rates. The first two work on plain strings and need no tree; the
 * listing finds its tree through a SysfsRoot that must be alive during the call.
 */
#include "platform/pointing_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysfs_root.h"

namespace {

// The text holds hexadecimal words with the highest first, while the result has the lowest first.
// In "70000 0 0 0 0" the value 0x70000 therefore lands at index 4, and its bits 16 to 18 are the
// codes 4 * 64 + 16 = 272 to 274, the left, right and middle buttons. Prefixes, signs, empty text
// and words over 64 bits are refused.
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
        // Starts with a stale value, so a parser that appends instead of replacing fails.
        std::vector<unsigned long> words{42};
        EXPECT_EQ(dvmParseInputBitmap(c.text, words), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(words, c.words) << c.text;
        }
    }
}

TEST(InputClassification, KindsOfInputNodes) {
    // Four words reach only up to code 255, below the first mouse button at 272, so a keyboard has
    // keys but no buttons.
    const char* keyboardKeys = "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe";
    struct Case {
        const char* what;
        // The texts are, in order, the event types, keys, relative axes, absolute axes,
        // properties, bus and name.
        InputNodeTexts texts;
        bool pointing;
        // The defaults let the rejected rows stop after false; their numbers are not compared.
        uint32_t type = 0, buttons = 0, interface = 0;
    };
    // Buttons are counted from code 272 to 279 only: 0x1f0000 gives 5, and 0xffff0000 gives 8
    // although 16 bits are set. The bus decides the interface, for example 0003 gives 162 and 0011
    // gives 4, while the buses 0018, 0001 and 0005 fall back to 1. A touch screen counts as
    // pointing even with 0 buttons, but a wheel without motion, motion without buttons and bus
    // 0006 are rejected.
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
         6,
         2,
         4},
        {"touchscreen",
         {"1b", "400 0 0 0 0 0", "0", "260800000000003", "2", "0018", "ELAN"},
         true,
         8,
         0,
         1},
        {"absolute mouse of a virtual machine",
         {"1f", "1f0000 0 0 0 0", "140", "3", "0", "0001", "QEMU Tablet"},
         true,
         6,
         5,
         1},
        {"serial mouse", {"7", "30000 0 0 0 0", "3", "0", "0", "0013", "Serial"}, true, 3, 2, 3},
        {"HIL mouse", {"7", "30000 0 0 0 0", "3", "0", "0", "0004", "HIL"}, true, 3, 2, 6},
        {"ADB mouse", {"7", "10000 0 0 0 0", "3", "0", "0", "0017", "ADB"}, true, 3, 1, 8},
        {"Bluetooth mouse", {"17", "ff0000 0 0 0 0", "903", "0", "0", "0005", "BT"}, true, 3, 8, 1},
        {"buttons beyond BTN_TASK are not counted",
         {"17", "ffff0000 0 0 0 0", "3", "0", "0", "0003", "Many"},
         true,
         3,
         8,
         162},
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
        const std::optional<PointingClassification> kind = dvmClassifyInputNode(c.texts);
        // Has to stop the test on a mismatch, because kind is dereferenced below and may be empty.
        ASSERT_EQ(kind.has_value(), c.pointing) << c.what;
        if (c.pointing) {
            EXPECT_EQ(kind->pointingType, c.type) << c.what;
            EXPECT_EQ(kind->numberOfButtons, c.buttons) << c.what;
            EXPECT_EQ(kind->deviceInterface, c.interface) << c.what;
        }
    }
}

std::string optionalText(const std::optional<std::string>& text) {
    // The dash keeps a missing value apart from an empty one, and in optionalNumber from 0: the
    // damaged tree has both "0|0" and "-|-".
    return text ? *text : "-";
}
std::string optionalNumber(const std::optional<uint32_t>& number) {
    return number ? std::to_string(*number) : "-";
}

// One line per record: id|name|manufacturer|driver|rate|resolution|type|buttons|interface.
std::vector<std::string> listed(const std::string& tree) {
    // Selects the tree for dvmListPointingDevices, which takes no argument, so it stays in scope
    // until the list is complete.
    SysfsRoot root(tree);
    std::vector<std::string> lines;
    for (const PointingDeviceRecord& r : dvmListPointingDevices()) {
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
    // Records are ordered by input number and not as text: input3 comes before input12, which a
    // plain string sort would turn round. The touch screen of the laptop is still listed here,
    // with type 8 and no buttons; leaving it out is up to the mouse component.
    const Case cases[] = {
        {"sysfs-ps2", {"class/input/input1|ImPS/2 Generic Wheel Mouse|-|psmouse|100|200|3|3|4"}},
        {"sysfs-usb",
         {"class/input/input3|Logitech USB Optical Mouse|Logitech|hid-generic|-|-|3|3|162",
          "class/input/input12|Kensington Slimblade Trackball|Kensington|hid-generic|-|-|4|4|162",
          "class/input/input15|USB Human Interface Device|-|hid-generic|-|-|3|5|162"}},
        {"sysfs-laptop",
         {"class/input/input5|SynPS/2 Synaptics TouchPad|-|psmouse|80|200|6|2|4",
          "class/input/input7|TPPS/2 IBM TrackPoint|-|psmouse|100|200|5|3|4",
          "class/input/input13|ELAN0001:00 04F3:2A1C|-|hid-multitouch|-|-|8|0|1"}},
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

TEST(PointingDeviceList, TreeWithoutInputClass) {
    // The fixtures folder itself is a root with no class/input below it.
    EXPECT_TRUE(listed("").empty());
}

TEST(PointingDeviceList, HostName) {
    // The name differs between machines, so the test can only ask for one that is not empty.
    EXPECT_FALSE(dvmHostName().empty());
}

}  // namespace
