/*
 * Fixes the byte layout of components, devices and tests, and checks that reading the bytes
 * rebuilds the same object graph. Objects are put in a component's device set and writeRoot turns
 * the component into bytes, which are either compared with a sequence built by hand or given to
 * readBack. The hand-built sequences pin field order and width, so a change in what a class writes
 * shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "../model/model_fixtures.h"
#include "component/search_device.h"
#include "support/stream_bytes.h"

namespace {

class StreamTest : public ::testing::Test {
  protected:
    void SetUp() override { registerModelFixtures(); }
};

// The expected bytes hold the class name between numbers but no "mouse0", so the restored object
// comes back with an empty name.
TEST_F(StreamTest, SearchDeviceWritesNothingOfItsOwn) {
    SearchDevice key("mouse0");
    EXPECT_EQ(writeRoot(&key), Bytes().u8(3).u32(0).text("SearchDevice").u32(0).data);
    auto restored = readBack<SearchDevice>(writeRoot(&key));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name, "");
}

TEST_F(StreamTest, ComponentRoundTripRestoresTestsPointingAtTheirDevices) {
    FixtureComponent component;
    component.componentName = "durizer.so";
    // Inserted in reverse, so the order checked below has to come from the set and not from
    // insertion.
    for (const char* name : {"mouse1", "mouse0"}) {
        auto* device = new FixtureDevice(name);
        device->addTest(new FixtureTest("pointerTest", device));
        device->addDiagnosis(new FixtureDiagnosis("check", device));
        component.devices.insert(device);
    }

    auto restored = readBack<FixtureComponent>(writeRoot(&component));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->componentName, "durizer.so");
    ASSERT_EQ(restored->devices.size(), 2u);
    const char* expectedNames[] = {"mouse0", "mouse1"};
    size_t i = 0;
    for (Device* device : restored->devices) {
        EXPECT_EQ(device->name, expectedNames[i++]);
        ASSERT_EQ(device->tests.size(), 1u);
        EXPECT_EQ(device->tests[0]->name, "pointerTest");
        // Compares pointers, not names: the back reference must lead to the restored device
        // itself, not to a second copy of it.
        EXPECT_EQ(device->tests[0]->device, device);
        ASSERT_EQ(device->diagnoses.size(), 1u);
        EXPECT_EQ(device->diagnoses[0]->device, device);
    }
    EXPECT_EQ(restored->findDevice("mouse1"), *restored->devices.rbegin());
}

TEST_F(StreamTest, ComponentWritesDevicesByPointerThenItsName) {
    FixtureComponent component;
    component.componentName = "c";
    component.devices.insert(new FixtureDevice("d"));
    // Each object opens with 3, its index number, its class name and a zero. The device count,
    // here 1, comes before the devices, and the component's own name "c" closes the sequence.
    const std::string expected = Bytes()
                                     .u8(3)
                                     .u32(0)
                                     .text("FixtureComponent")
                                     .u32(0)
                                     .u64(1)
                                     .u8(3)
                                     .u32(1)
                                     .text("FixtureDevice")
                                     .u32(0)
                                     .text("d")
                                     .u8(0)
                                     .text("Device")
                                     .text("Device")
                                     .u64(0)
                                     .u64(0)
                                     .u64(0)
                                     .text("c")
                                     .data;
    EXPECT_EQ(writeRoot(&component), expected);
}

TEST_F(StreamTest, TwoDevicesWithATestEachTakeIndexNumbersZeroToFour) {
    FixtureComponent component;
    for (const char* name : {"mouse1", "mouse0"}) {
        auto* device = new FixtureDevice(name);
        device->addTest(new FixtureTest("pointerTest", device));
        component.devices.insert(device);
    }
    // A default test's fields after its name and its device reference.
    auto testFields = [](Bytes& bytes) {
        bytes.u32(0).u32(0).u8(0).u32(0).u32(0).text("").text("").text("").u32(0).text("").u32(0);
        for (int flag = 0; flag < 12; ++flag) {
            bytes.u8(0);
        }
        bytes.u32(0).text("");
    };
    Bytes expected;
    expected.u8(3).u32(0).text("FixtureComponent").u32(0).u64(2);
    // Numbers are given in writing order, each device followed by its test: component 0, mouse0 1,
    // its test 2, mouse1 3, its test 4. That mouse1 was created first makes no difference.
    const struct {
        const char* name;
        uint32_t deviceIndex;
    } devices[] = {{"mouse0", 1}, {"mouse1", 3}};
    for (const auto& device : devices) {
        expected.u8(3).u32(device.deviceIndex).text("FixtureDevice").u32(0);
        expected.text(device.name).u8(0).text("Device").text("Device").u64(1);
        expected.u8(3).u32(device.deviceIndex + 1).text("FixtureTest").u32(0);
        // The device is already in the stream, so a 1 and its index stand for it, which ends the
        // cycle between device and test.
        expected.text("pointerTest").u8(1).u32(device.deviceIndex);  // back to its device
        testFields(expected);
        expected.u64(0).u64(0);
    }
    expected.text("");
    EXPECT_EQ(writeRoot(&component), expected.data);
}

TEST_F(StreamTest, ReadingKeepsTheFirstOfTwoDevicesWithOneName) {
    FixtureComponent component;
    auto* first = new FixtureDevice("pad");
    auto* second = new FixtureDevice("pae");
    component.devices.insert(first);
    component.devices.insert(second);
    first->caption = "first";
    // Both devices entered the set while their names differed. Renaming one afterwards does not
    // move or drop it, so the bytes carry "pad" twice, first device first.
    second->name = "pad";  // written twice under one name
    const std::string bytes = writeRoot(&component);
    second->name = "pae";  // let the set destroy itself in order

    auto restored = readBack<FixtureComponent>(bytes);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->devices.size(), 1u);
    // The set keeps one device per name, so the second "pad" is refused on reading; the caption
    // tells which of the two stayed.
    EXPECT_EQ((*restored->devices.begin())->caption, "first");
}

}  // namespace
