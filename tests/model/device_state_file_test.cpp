// Devices with their interfaces and tests saved to a state file and read back from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/interface.h"
#include "model_fixtures.h"
#include "persist/class_registry.h"
#include "persist/state_file.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a private directory with a random number in its name, so that test runs at the
// same time do not share a state file.
class DeviceStateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The file identifies objects by class name, so each class that can occur in it needs a
        // builder registered under that name before reading.
        registerClass("FixtureComponent", buildPersistent<FixtureComponent>);
        registerClass("FixtureDevice", buildPersistent<FixtureDevice>);
        registerClass("FixtureTest", buildPersistent<FixtureTest>);
        registerClass("Interface", buildPersistent<Interface>);
        directory = fs::temp_directory_path() /
                    ("durizer-model-state-" + std::to_string(std::random_device{}()));
        fs::create_directories(directory);
        path = (directory / "state.bin").string();
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed deletion here instead of throwing out of
        // the teardown.
        std::error_code error;
        fs::remove_all(directory, error);
    }

    fs::path directory;
    std::string path;
};

// One row describes a device together with its single interface and single test, each field
// differing between the rows so that a mix-up shows.
struct SavedDevice {
    const char* name;
    const char* caption;
    const char* interfaceName;
    int32_t role;
    const char* testName;
    int32_t retries;
};

TEST_F(DeviceStateFile, DevicesInterfacesAndTestsComeBackLinkedToEachOther) {
    // Inserted out of name order; the file keeps the set's order.
    const SavedDevice saved[] = {
        {"mouse1", "Trackball", "usb2", Interface::kChildRole, "buttonTest", 3},
        {"mouse0", "Mouse", "ps2", Interface::kParentRole, "pointerTest", 1},
    };
    {
        // The component lives only in this block. It is gone before the file is read, so whatever
        // comes back was built from the file.
        FixtureComponent component;
        component.componentName = "durizer.so";
        for (const SavedDevice& s : saved) {
            auto* device = new FixtureDevice(s.name);
            device->caption = s.caption;
            device->addInterface(s.interfaceName, "Port", "Hub", s.role);
            // The link is made in both directions: the constructor gives the test its device, and
            // addTest below puts the test in the device's list. The checks after reading cover
            // both.
            auto* test = new FixtureTest(s.testName, device);
            test->retries = s.retries;
            test->currentState = "passed";
            device->addTest(test);
            component.devices.insert(device);
        }
        ASSERT_TRUE(writeStateFile(path, component));
    }

    StateFileResult result = readStateFile(path, "FixtureComponent");
    ASSERT_EQ(result.status, StateFileStatus::loaded) << result.reason;
    // The result still owns the root, so restored is valid only as long as result is.
    auto* restored = dynamic_cast<FixtureComponent*>(result.root.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->componentName, "durizer.so");
    ASSERT_EQ(restored->devices.size(), 2u);

    std::vector<std::string> lines;
    for (Device* device : restored->devices) {
        // The casts show that the derived classes were rebuilt, not just their bases.
        ASSERT_NE(dynamic_cast<FixtureDevice*>(device), nullptr);
        ASSERT_EQ(device->interfaces.size(), 1u) << device->name;
        ASSERT_EQ(device->tests.size(), 1u) << device->name;
        const Interface& connection = device->interfaces[0];
        // The leading colons are needed: the test body belongs to a class derived from
        // testing::Test, so a plain Test would mean that class.
        const ::Test* test = device->tests[0];
        ASSERT_NE(dynamic_cast<const FixtureTest*>(test), nullptr);
        EXPECT_EQ(test->device, device) << device->name;  // the restored device, not another
        EXPECT_EQ(restored->findDevice(device->name), device);
        lines.push_back(device->name + "|" + device->caption + "|" + connection.name + "|" +
                        connection.caption + "|" + connection.description + "|" +
                        std::to_string(connection.role) + "|" + test->name + "|" +
                        std::to_string(test->retries) + "|" + test->currentState);
    }
    // The device mouse0 comes first although it was inserted second. The number after Hub is the
    // role, 0 for kParentRole and 1 for kChildRole, and the one after the test name is the
    // retries.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "mouse0|Mouse|ps2|Port|Hub|0|pointerTest|1|passed",
                         "mouse1|Trackball|usb2|Port|Hub|1|buttonTest|3|passed",
                     }));
}

}  // namespace
