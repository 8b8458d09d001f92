// The USB mouse check: the walk over trees answered from tables, and the descriptor rule over
// raw bytes (usb_mouse_scan_linux_test.cpp has the walk over the sysfs fixture trees).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/system.h"
#include "mouse/usb_mouse_scan.h"
#include "platform/usb_tree.h"
#include "support/environment_variable.h"

namespace {

// Checks whether a USB tree is found to hold a boot mouse, and how the bytes of one configuration
// are judged. The first tests run usbMousePresent over a tree: a SysfsRoot with nothing behind it,
// which must give no mouse, then a TableTree, which answers with one controller, one root hub and
// one connected device and counts what it was asked. The rest hand descriptor bytes straight to
// countBootMiceInConfiguration, put together from small builders into one configuration per case.
TEST(UsbMouseScan, NoUsbTreeMeansNoMouse) {
    SysfsRoot root("no-such-tree");
    UsbScanner scan;
    EXPECT_FALSE(usbMousePresent(&scan));
    EXPECT_EQ(scan.mouseCount, 0);
    EXPECT_EQ(scan.rootHubName, "");
}

// A tree answering from tables, counting what the walk asks.
class TableTree : public UsbTree {
  public:
    // Counts attempts to open a controller or a hub, failed ones included, so 0 proves that the
    // walk was not begun.
    int opens = 0;
    int descriptorRequests = 0;
    std::vector<uint8_t> configuration;  // the device on port 1 of the only root hub

    int openHostController(int index) override {
        ++opens;
        return index == 0 ? 1 : kUsbNoHandle;
    }
    std::string rootHubName(int) override { return "root"; }
    int openHub(const std::string& path) override {
        ++opens;
        // The hub opens only under the device path prefix followed by the name that rootHubName
        // gave, so the walk has to join the two.
        return path == std::string(kUsbDevicePathPrefix) + "root" ? 2 : kUsbNoHandle;
    }
    bool hubPortCount(int, int& portCount) override {
        portCount = 1;
        return true;
    }
    bool connectionInformation(int, int, UsbConnectionInformation& info) override {
        info.connected = true;
        info.deviceIsHub = false;
        return true;
    }
    bool configurationDescriptor(int, int, uint16_t length, std::vector<uint8_t>& data) override {
        ++descriptorRequests;
        // Hands over no more than was asked for and no more than there is: a request for 9 bytes
        // gets the header alone, one for 65535 gets the 34 bytes of kBootMouse.
        data.assign(configuration.begin(),
                    configuration.begin() + std::min<size_t>(length, configuration.size()));
        return true;
    }
    std::string nodeConnectionName(int, int) override { return ""; }
    void close(int) override {}
};

const std::vector<uint8_t> kBootMouse = {9, 2,    34,   0, 1, 1, 0,    0xa0, 50,  // configuration
                                         9, 4,    0,    0, 1, 3, 1,    2,    0,   // boot mouse
                                         9, 0x21, 0x11, 1, 0, 1, 0x22, 52,   0,   // HID
                                         7, 5,    0x81, 3, 4, 0, 10};             // endpoint

TEST(UsbMouseScan, SystemsWithoutTheWalkOpenNothing) {
    TableTree tree;
    tree.configuration = kBootMouse;
    SystemVersion version;
    version.majorVersion = 10;
    version.usbWalkSupported = false;
    UsbScanner scan;
    EXPECT_FALSE(usbMousePresent(tree, version, &scan));
    EXPECT_EQ(tree.opens, 0);

    version.usbWalkSupported = true;
    EXPECT_TRUE(usbMousePresent(tree, version, &scan));
    EXPECT_EQ(scan.mouseCount, 1);
    // One request is for the header, which tells the total length, 34, and the second for that
    // many bytes.
    EXPECT_EQ(tree.descriptorRequests, 2);
}

TEST(UsbMouseScan, ConfigurationShorterThanItsHeaderIsNotReadFurther) {
    TableTree tree;
    tree.configuration = kBootMouse;
    tree.configuration[2] = 8;  // wTotalLength below the header's own size
    SystemVersion version;
    version.usbWalkSupported = true;
    EXPECT_FALSE(usbMousePresent(tree, version));
    // The one request is for the header; a total length of 8 cannot even hold its 9 bytes, so the
    // rest is not asked for.
    EXPECT_EQ(tree.descriptorRequests, 1);
}

TEST(UsbMouseScan, TotalLengthBeyondTheDataIsHarmless) {
    TableTree tree;
    tree.configuration = kBootMouse;
    tree.configuration[2] = 0xff;  // claims 65535 bytes
    tree.configuration[3] = 0xff;
    SystemVersion version;
    version.usbWalkSupported = true;
    // The mouse is still found, since the tree hands over just 34 bytes and the count goes by
    // those, not by the length claimed.
    EXPECT_TRUE(usbMousePresent(tree, version));
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<uint8_t> header() {
    // The total length at offsets 2 and 3 stays 0 here; the mice are counted all the same, because
    // countBootMiceInConfiguration is given the real size separately.
    return {9, 2, 0, 0, 2, 1, 0, 0xa0, 50};
}
std::vector<uint8_t> interfaceOf(uint8_t cls, uint8_t subclass, uint8_t protocol) {
    return {9, 4, 0, 0, 1, cls, subclass, protocol, 0};
}
std::vector<uint8_t> hid() {
    return {9, 0x21, 0x11, 1, 0, 1, 0x22, 52, 0};
}
std::vector<uint8_t> endpoint() {
    return {7, 5, 0x81, 3, 4, 0, 10};
}
// Builds a descriptor that is no interface, for the search to hop over. length must be at least 2,
// since the first two bytes are written.
std::vector<uint8_t> filler(uint8_t length) {
    std::vector<uint8_t> d(length, 0);
    d[0] = length;
    d[1] = 0x24;
    return d;
}

struct BytesCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int mice;
};

// Names the case in test listings.
void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.name;
}

class BootMiceInConfiguration : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BootMiceInConfiguration, CountsAsTheDescriptorsSay) {
    const BytesCase& c = GetParam();
    // A copy of exactly the given size, so that the sanitizer sees any read past it.
    std::vector<uint8_t> exact(c.bytes);
    exact.shrink_to_fit();
    // An empty case is passed as a null pointer with size 0, which must give 0 mice.
    EXPECT_EQ(countBootMiceInConfiguration(exact.empty() ? nullptr : exact.data(), exact.size()),
              c.mice);
}

const auto kMouse = interfaceOf(3, 1, 2);
const auto kKeyboard = interfaceOf(3, 1, 1);

// The descriptor right after the header must be a whole interface; if it is a boot mouse or
// keyboard, the search hops on by each descriptor's length to the second interface. In
// KeyboardThenMouse the keyboard adds 0, two descriptors are hopped over and the mouse adds 1. A
// length of 0 cannot move the search forward and one of 200 leaves the data, so both end it with
// just the first mouse counted. A second interface cut to 6 of its 9 bytes adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Bytes, BootMiceInConfiguration,
    ::testing::Values(
        BytesCase{"BootMouse", join({header(), kMouse, hid(), endpoint()}), 1},
        BytesCase{"KeyboardAlone", join({header(), kKeyboard, hid(), endpoint()}), 0},
        BytesCase{"KeyboardThenMouse",
                  join({header(), kKeyboard, hid(), endpoint(), kMouse, hid(), endpoint()}), 1},
        BytesCase{"TwoMice", join({header(), kMouse, hid(), endpoint(), kMouse, hid()}), 2},
        BytesCase{"MouseThenKeyboard", join({header(), kMouse, hid(), endpoint(), kKeyboard}), 1},
        BytesCase{"NonBootMouse", join({header(), interfaceOf(3, 0, 2), hid(), endpoint()}), 0},
        BytesCase{"BootOtherProtocol", join({header(), interfaceOf(3, 1, 0), hid()}), 0},
        // Only a boot keyboard or mouse first lets the second interface count.
        BytesCase{"VendorThenMouse",
                  join({header(), interfaceOf(0xff, 0, 0), endpoint(), endpoint(), kMouse}), 0},
        BytesCase{"FirstNotAnInterface", join({header(), hid(), kMouse, hid()}), 0},
        BytesCase{"SecondNonBootMouse",
                  join({header(), kKeyboard, hid(), endpoint(), interfaceOf(3, 0, 2)}), 0},
        // Ten hops reach the interface, eleven do not.
        BytesCase{"TenHops",
                  join({header(), kKeyboard, filler(3), filler(3), filler(3), filler(3), filler(3),
                        filler(3), filler(3), filler(3), filler(3), filler(3), kMouse}),
                  1},
        BytesCase{"ElevenHops",
                  join({header(), kKeyboard, filler(3), filler(3), filler(3), filler(3), filler(3),
                        filler(3), filler(3), filler(3), filler(3), filler(3), filler(3), kMouse}),
                  0},
        BytesCase{"ZeroLengthDescriptor",
                  join({header(), kMouse, {0, 0x21, 0, 0, 0, 0, 0, 0, 0}, kMouse}), 1},
        BytesCase{"LengthPastTheEnd", join({header(), kMouse, {200, 0x21, 0}}), 1},
        BytesCase{"SecondInterfaceCut", join({header(), kMouse, {9, 4, 1, 0, 1, 3}}), 1},
        BytesCase{"TypeByteMissing", join({header(), kMouse, {9}}), 1},
        BytesCase{"FirstInterfaceCut", join({header(), {9, 4, 0, 0, 1, 3, 1}}), 0},
        BytesCase{"HeaderOnly", header(), 0}, BytesCase{"Empty", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
