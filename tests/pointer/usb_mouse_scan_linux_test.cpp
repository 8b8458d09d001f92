// The USB mouse check over the Linux backend's sysfs trees: the fixture trees, attributes that
// are no files, and the reasons that failed reads leave in the debug log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "host/system.h"
#include "mouse/usb_mouse_scan.h"
#include "platform/usb_tree.h"
#include "support/debug_log_capture.h"
#include "support/environment_variable.h"

namespace {

struct TreeCase {
    const char* tree;
    bool present;
    int mouseCount;
    const char* lastRootHub;  // root hub of the last controller scanned
    int lastController;
};

// Names the case in test listings.
void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.tree;
}

class UsbFixtureTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(UsbFixtureTree, FindsBootMiceOnly) {
    const TreeCase& c = GetParam();
    SysfsRoot root(c.tree);
    UsbScanner scan;
    EXPECT_EQ(usbMousePresent(&scan), c.present);
    EXPECT_EQ(scan.mouseCount, c.mouseCount);
    EXPECT_EQ(scan.rootHubName, c.lastRootHub);
    EXPECT_EQ(scan.controllerIndex, c.lastController);
    EXPECT_EQ(scan.controllerHandle, kUsbNoHandle);
    EXPECT_TRUE(scan.systemVersion.usbWalkSupported);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, UsbFixtureTree,
    ::testing::Values(TreeCase{"usb-boot-mouse", true, 1, "usb2", 1},
                      TreeCase{"usb-hub-mouse", true, 1, "usb1", 0},
                      TreeCase{"usb-keyboard", false, 0, "usb1", 0},
                      TreeCase{"usb-combo", true, 1, "usb1", 0},
                      TreeCase{"usb-non-boot-mouse", false, 0, "usb1", 0},
                      // Bus numbers in numeric order: usb1 (no ports), usb2, usb10 (the mouse).
                      TreeCase{"usb-no-ports", true, 1, "usb10", 2},
                      TreeCase{"usb-truncated", false, 0, "usb1", 0},
                      // The unreadable hub on usb1 port 1 hides usb1 port 2, not bus 2.
                      TreeCase{"usb-broken-hub", true, 1, "usb2", 1}),
    [](const auto& info) {
        std::string name = info.param.tree;
        for (char& ch : name) {
            if (ch == '-') {
                ch = '_';
            }
        }
        return name;
    });

// Attributes that are no files (here endless device nodes) count as unreadable; they neither
// hang the walk nor exhaust memory, and the rest of the tree is still scanned.
TEST(UsbMouseScan, AttributesThatAreNoFilesAreUnreadable) {
    namespace fs = std::filesystem;
    const fs::path tree =
        fs::temp_directory_path() /
        ("durizer-usb-endless-" + std::to_string(reinterpret_cast<uintptr_t>(&tree)));
    fs::remove_all(tree);
    const fs::path devices = tree / "bus" / "usb" / "devices";
    fs::create_directories(devices.parent_path());
    fs::copy(std::string(DURIZER_FIXTURES_DIR) + "/usb-boot-mouse/bus/usb/devices", devices,
             fs::copy_options::recursive);
    // An endless class and descriptor on usb2 port 2, next to the mouse on port 1; an endless
    // port count on a third root hub.
    fs::create_directories(devices / "2-2");
    fs::create_symlink("/dev/zero", devices / "2-2" / "bDeviceClass");
    fs::create_symlink("/dev/zero", devices / "2-2" / "descriptors");
    fs::create_directories(devices / "usb3");
    fs::create_symlink("/dev/zero", devices / "usb3" / "maxchild");
    {
        SysfsRoot root(tree.string());
        UsbScanner scan;
        EXPECT_TRUE(usbMousePresent(&scan));
        EXPECT_EQ(scan.mouseCount, 1);
        EXPECT_EQ(scan.rootHubName, "usb3");
        EXPECT_EQ(scan.controllerIndex, 2);
    }
    fs::remove_all(tree);
}

// The debug log of one walk over the tree.
std::string walkLog(const std::string& tree) {
    SysfsRoot root(tree);
    const DebugLogCapture log;
    usbMousePresent();
    return log.text();
}

// Each failed read says what was read and why it failed; a tree without failures says only how
// many controllers it walked.
TEST(UsbMouseScan, FailedReadsLogTheSystemsReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"usb-boot-mouse", "USB tree walk: 2 host controllers found\n"},
        // The walk asks the broken hub twice: whether it can be read, and for its ports.
        {"usb-broken-hub",
         "USB tree: no port count of hub 1-1: No such file or directory\n"
         "USB tree: no port count of hub 1-1: No such file or directory\n"
         "USB tree walk: 2 host controllers found\n"},
        {"usb-truncated",
         "USB tree: no descriptors of 1-3: no configuration after the device's\n"
         "USB tree walk: 1 host controllers found\n"},
    };
    for (const auto& [tree, lines] : cases) {
        EXPECT_EQ(walkLog(tree), lines) << tree;
    }
}

}  // namespace
