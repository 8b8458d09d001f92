/*
 * Fixes the byte layout in which devices, tests and parameters are stored, and checks that reading
 * the bytes restores the objects. Expected bytes are put together by hand with Bytes and compared
 * with what the stream code writes; the same bytes are then read into new objects. Whole devices
 * go through writeRoot() and readBack(), while tests and parameters call stream() directly, with
 * true to write and false to read. Since values carry no field names, a changed order of fields
 * breaks files already stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "model/interface.h"
#include "model/parameter_list.h"
#include "model_fixtures.h"
#include "persist/ptstream.h"
#include "support/stream_bytes.h"

namespace {

class StreamTest : public ::testing::Test {
  protected:
    // The bytes name their classes as text, and the fixture classes are registered before reading.
    // This runs before each test, so repeated registration in one process has to work.
    void SetUp() override { registerModelFixtures(); }
};

TEST_F(StreamTest, DeviceAndInterfaceLayout) {
    FixtureDevice device("pad0");
    device.busy = true;
    device.caption = "Mouse";
    device.description = "PS/2";
    // The class and the property entry below are set on purpose although the layout has no place
    // for them; both come back empty.
    device.deviceClass = "notStored";
    device.addInterface("usb1", "Port", "Hub", Interface::kSiblingRole);
    device.addPropertyEntry(new Interface("irq", "IRQ", "12", 0));

    // The class name comes before the device's own fields, which follow in the order name, busy,
    // caption, description, tests, interfaces and diagnoses. Lists start with a 64-bit count, so
    // an empty one is just a zero. The sibling role is stored as the number 2.
    const std::string expected = Bytes()
                                     .u8(3)
                                     .u32(0)
                                     .text("FixtureDevice")
                                     .u32(0)
                                     .text("pad0")
                                     .u8(1)
                                     .text("Mouse")
                                     .text("PS/2")
                                     .u64(0)  // tests
                                     .u64(1)  // interfaces, by value
                                     .u8(2)
                                     .u32(1)
                                     .u32(0)
                                     .text("usb1")
                                     .text("Port")
                                     .text("Hub")
                                     .u32(2)
                                     .u64(0)  // diagnoses
                                     .data;
    const std::string bytes = writeRoot(&device);
    EXPECT_EQ(bytes, expected);

    auto restored = readBack<FixtureDevice>(bytes);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name, "pad0");
    EXPECT_TRUE(restored->busy);
    EXPECT_EQ(restored->caption, "Mouse");
    EXPECT_EQ(restored->description, "PS/2");
    EXPECT_EQ(restored->deviceClass, "");
    EXPECT_TRUE(restored->propertyEntries.empty());
    ASSERT_EQ(restored->interfaces.size(), 1u);
    EXPECT_EQ(restored->interfaces[0].name, "usb1");
    EXPECT_EQ(restored->interfaces[0].caption, "Port");
    EXPECT_EQ(restored->interfaces[0].description, "Hub");
    EXPECT_EQ(restored->interfaces[0].role, Interface::kSiblingRole);
}

TEST_F(StreamTest, TestLayoutKeepsThePersistedFieldsInOrder) {
    FixtureTest test("pointerTest", nullptr);
    test.loop = 1;
    test.recordNum = 2;
    test.cancelRequested = true;
    test.retries = 3;
    test.currentTry = 4;
    test.caption = "Cap";
    test.description = "Desc";
    test.currentState = "passed";
    test.percentComplete = 100;
    test.operationCaption = "Op";
    test.ranOnCpu = 5;
    // Flags in declared order, every other one set.
    test.interactive = true;
    test.requiresEquipment = true;
    test.quick = true;
    test.localOnly = true;
    test.fieldtest = true;
    test.runMeNow = true;
    test.disableUITime = 30;
    test.unavailableReason = "No window";
    test.superLedTest = true;  // not stored
    test.output << "not stored";

    std::ostringstream out;
    {
        // The stream is flushed and gone before the buffer is read, so no bytes are missing from
        // out.
        optstream stream(out);
        test.stream(stream, true, 0);
        stream.flush();
    }
    Bytes expected;
    // The zero byte after the name is the null device pointer. The numbers and texts then follow
    // one by one, in the order the fields were set above.
    expected.text("pointerTest").u8(0).u32(1).u32(2).u8(1).u32(3).u32(4);
    expected.text("Cap").text("Desc").text("passed").u32(100).text("Op").u32(5);
    // The stored order differs from the attribute order of describe(). Here the six flags set
    // above alternate with the clear ones, while the XML order would give 1 0 1 1 0 0 1 0 0 0 1
    // and then runMeNow. Swapping two neighbours in stream() therefore changes these bytes.
    for (uint8_t flag : {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}) {
        expected.u8(flag);
    }
    expected.u32(30).text("No window");
    EXPECT_EQ(out.str(), expected.data);

    std::istringstream in(out.str());
    iptstream stream(in);
    FixtureTest restored;
    restored.stream(stream, false, 0);
    // One comparison covers the caption, the description, the flags, disableUITime and
    // unavailableReason. The fields checked singly below do not appear in the description.
    EXPECT_EQ(restored.describe(), test.describe());
    EXPECT_EQ(restored.name, "pointerTest");
    EXPECT_EQ(restored.loop, 1);
    EXPECT_EQ(restored.recordNum, 2);
    EXPECT_TRUE(restored.cancelRequested);
    EXPECT_EQ(restored.retries, 3);
    EXPECT_EQ(restored.currentTry, 4);
    EXPECT_EQ(restored.currentState, "passed");
    EXPECT_EQ(restored.percentComplete, 100);
    EXPECT_EQ(restored.operationCaption, "Op");
    EXPECT_EQ(restored.ranOnCpu, 5);
    EXPECT_FALSE(restored.superLedTest);
    // Reading consumed exactly what was written; a leftover would shift whatever object comes next
    // in the stream.
    EXPECT_EQ(stream.remaining(), 0u);
}

// A damaged file may hold null entries in a device's lists; they are left out, so that every
// test and diagnosis of a restored device is a real object.
TEST_F(StreamTest, NullEntriesOfADevicesListsAreLeftOut) {
    Bytes bytes;
    bytes.u8(3).u32(0).text("FixtureDevice").u32(0).text("pad0").u8(0).text("Mouse");
    // The tests list claims three entries: a null one, a real test and another null one.
    bytes.text("PS/2").u64(3).u8(0);
    // After the test's name, 1 and 0 refer back to the device already begun, so no second device
    // is read.
    bytes.u8(3).u32(1).text("FixtureTest").u32(0).text("pointerTest").u8(1).u32(0);
    bytes.u32(0).u32(0).u8(0).u32(0).u32(0).text("").text("").text("").u32(0).text("").u32(0);
    for (int flag = 0; flag < 12; ++flag) {
        bytes.u8(0);
    }
    bytes.u32(0).text("");
    // The first zero byte closes the tests list. Then come no interfaces and two diagnoses, both
    // null, so two entries are read but none is kept.
    bytes.u8(0).u64(0).u64(2).u8(0).u8(0);

    auto restored = readBack<FixtureDevice>(bytes.data);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->tests.size(), 1u);
    EXPECT_EQ(restored->tests[0]->device, restored.get());
    EXPECT_EQ(restored->findTest("pointerTest"), restored->tests[0]);
    EXPECT_EQ(restored->findTest("other"), nullptr);
    EXPECT_TRUE(restored->diagnoses.empty());
    // addTest() compares the new name with those of the tests already held, which needs real
    // objects in the list.
    restored->addTest(new FixtureTest("other", restored.get()));
    EXPECT_EQ(restored->tests.size(), 2u);
}

TEST_F(StreamTest, ParameterAndParameterListLayouts) {
    FixtureParameter parameter("count", "Count", "How many");
    std::ostringstream out;
    {
        optstream stream(out);
        parameter.stream(stream, true, 0);
        ParameterList empty;
        empty.stream(stream, true, 0);
        stream.flush();
    }
    // A parameter is its three texts in a row, and an empty list is a single 64-bit zero. Nothing
    // separates the two objects, so they have to be read in the order they were written.
    EXPECT_EQ(out.str(), Bytes().text("count").text("Count").text("How many").u64(0).data);

    std::istringstream in(out.str());
    iptstream stream(in);
    FixtureParameter restored;
    restored.stream(stream, false, 0);
    ParameterList list;
    list.stream(stream, false, 0);
    EXPECT_EQ(restored.toXml().toText(), parameter.toXml().toText());
    EXPECT_TRUE(list.parameters.empty());
    EXPECT_EQ(stream.remaining(), 0u);
}

}  // namespace
