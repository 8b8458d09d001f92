/*
 * Checks how a mouse device names itself, turns its texts into property elements, offers its
 * pointer test, and copies itself. Helper functions fill the mouse fields and the inherited ones
 * separately, so the copy tests can cover both groups. Those tests rest on ownership: a device
 * owns its tests and diagnoses, so a copy must get new ones that point back to it. Byte snapshots
 * from the stream stand for a device's state, with fields the stream leaves out compared on their
 * own.
 */
#include "mouse/mouse_device.h"
#include "host/system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../model/model_fixtures.h"
#include "component/component.h"
#include "model/test.h"
#include "mouse/pointer_check.h"
#include "support/stream_bytes.h"
#include "xml/xml_object.h"

namespace {

// Every added field set to a text of its own.
void fillAll(MouseDevice& device) {
    // The values differ from one another, so a copy that mixes up two fields is noticed.
    // expectAllFields() repeats them and has to change along with this list.
    device.irq = "12";
    device.emulate3Buttons = "yes";
    device.deviceDriver = "mouse";
    device.mouseType = "PS/2 Compatible Mouse";
    device.extraText = "hidden";
    device.protocol = "IMPS/2";
    device.extraNumber = -7;
    device.baudRate = "1200";
    device.sampleRate = "100";
    device.resolution = "400";
    device.emulate3Timeout = "50";
}

void expectAllFields(const MouseDevice& device) {
    EXPECT_EQ(device.irq, "12");
    EXPECT_EQ(device.emulate3Buttons, "yes");
    EXPECT_EQ(device.deviceDriver, "mouse");
    EXPECT_EQ(device.mouseType, "PS/2 Compatible Mouse");
    EXPECT_EQ(device.extraText, "hidden");
    EXPECT_EQ(device.protocol, "IMPS/2");
    EXPECT_EQ(device.extraNumber, -7);
    EXPECT_EQ(device.baudRate, "1200");
    EXPECT_EQ(device.sampleRate, "100");
    EXPECT_EQ(device.resolution, "400");
    EXPECT_EQ(device.emulate3Timeout, "50");
}

std::vector<std::string> childLines(const XmlObject& element) {
    std::vector<std::string> lines;
    // One line per child, for example: property irq|IRQ Number|12. Missing attributes give empty
    // parts.
    for (const XmlObject& child : element.children) {
        lines.push_back(child.name + " " + child.getAttribute("name", "") + "|" +
                        child.getAttribute("caption", "") + "|" + child.getAttribute("value", ""));
    }
    return lines;
}

class MouseDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The component pointer and the environment belong to the whole process, so whatever an
        // earlier test left there is reset first.
        theComponent = nullptr;
        setEnvironmentVariable("KESTRIX_CD", nullptr);
        setEnvironmentVariable("VORPEL", nullptr);
    }
};

TEST_F(MouseDeviceTest, Construction) {
    const MouseDevice named("mouse5");
    EXPECT_EQ(named.name, "mouse");  // no component: digits stripped, no number
    EXPECT_EQ(named.caption, "Device");
    EXPECT_EQ(named.description, "Device");
    const MouseDevice empty;
    EXPECT_EQ(empty.name, "");
    // The named and the default-constructed device must start alike here; ten texts are compared
    // through pointers, and extraNumber on its own because it is not a text.
    for (const MouseDevice* device : {&named, &empty}) {
        for (const std::string* text :
             {&device->irq, &device->emulate3Buttons, &device->deviceDriver, &device->mouseType,
              &device->extraText, &device->protocol, &device->baudRate, &device->sampleRate,
              &device->resolution, &device->emulate3Timeout}) {
            EXPECT_EQ(*text, "");
        }
        EXPECT_EQ(device->extraNumber, 0);
        EXPECT_EQ(device->classText(), "mouseDevice");
        EXPECT_EQ(device->streamableName(), "MouseDevice");
        EXPECT_EQ(device->streamVersion(), 0u);
    }
}

TEST_F(MouseDeviceTest, PropertiesInTheirOwnOrder) {
    MouseDevice device("mouse");
    fillAll(device);
    device.caption = "Wheel Mouse";
    device.description = "PS/2 Mouse";
    XmlObject element;
    element.name = "device";
    element.setAttribute("caption", "old");
    device.describe(element, false);
    EXPECT_EQ(element.getAttribute("category", ""), "Input Devices|Mouse");
    EXPECT_EQ(element.getAttribute("caption", ""), "Wheel Mouse");
    EXPECT_EQ(element.getAttribute("description", ""), "PS/2 Mouse");
    ASSERT_EQ(element.attributes.size(), 3u);  // caption set again in place
    // Two names are easily confused: XMousetype carries the protocol, Mousetype the mouse type.
    // extraText is filled as well but has no line, leaving nine properties from ten texts.
    EXPECT_THAT(
        childLines(element),
        ::testing::ElementsAre(
            "property irq|IRQ Number|12", "property XEMU3|Emulate 3 Buttons|yes",
            "property XMousetype|Protocol|IMPS/2", "property Mousetype|Type|PS/2 Compatible Mouse",
            "property device|device driver|mouse", "property BaudRate|Baud Rate|1200",
            "property SampleRate|Sample Rate|100", "property Resolution|Resolution|400",
            "property Emulate3Timeout|Emulation Timeout|50"));
    EXPECT_TRUE(device.tests.empty());  // online and not for the catalog
}

TEST_F(MouseDeviceTest, EmptyTextsGiveNoProperty) {
    MouseDevice device("mouse");
    device.mouseType = "USB Mouse";
    device.deviceDriver = "mouse";
    // extraText and extraNumber stay out of the description even when they are set.
    device.extraText = "never shown";
    device.extraNumber = 3;
    XmlObject element;
    element.name = "device";
    device.describe(element, false);
    EXPECT_THAT(childLines(element), ::testing::ElementsAre("property Mousetype|Type|USB Mouse",
                                                            "property device|device driver|mouse"));
}

TEST_F(MouseDeviceTest, CatalogTemplateOffersThePointerTestOnce) {
    MouseDevice device("mouse");
    // The element is new in each round while the device is kept, so the second round would show a
    // pointer test attached twice.
    for (int round = 0; round < 2; ++round) {
        XmlObject element;
        element.name = "device";
        device.describe(element, true);
        ASSERT_EQ(element.children.size(), 1u);
        EXPECT_EQ(element.children[0].name, "test");
        EXPECT_EQ(element.children[0].getAttribute("name", ""), "pointerTest");
        ASSERT_EQ(device.tests.size(), 1u);
        EXPECT_EQ(device.tests[0]->device, &device);
    }
}

TEST_F(MouseDeviceTest, CloneAndAssignCopyEveryField) {
    MouseDevice source("mouse");
    fillAll(source);
    source.caption = "Wheel Mouse";
    XmlObject element;
    source.describe(element, true);  // attaches a pointer test
    ASSERT_EQ(source.tests.size(), 1u);

    std::unique_ptr<Persistent> clone(source.clone());
    auto* copy = dynamic_cast<MouseDevice*>(clone.get());
    ASSERT_NE(copy, nullptr);
    expectAllFields(*copy);
    EXPECT_EQ(copy->caption, "Wheel Mouse");
    ASSERT_EQ(copy->tests.size(), 1u);
    // The clone has a test object of its own; sharing one would leave two owners for it.
    EXPECT_NE(copy->tests[0], source.tests[0]);

    MouseDevice target("other");
    // Gives the target a pointer test of its own first, so the size check after assign() shows
    // replacement rather than appending.
    target.describe(element, true);
    EXPECT_EQ(target.assign(source), &target);
    expectAllFields(target);
    EXPECT_EQ(target.name, "mouse");
    EXPECT_EQ(target.caption, "Wheel Mouse");
    ASSERT_EQ(target.tests.size(), 1u);
    EXPECT_NE(target.tests[0], source.tests[0]);
    EXPECT_EQ(target.tests[0]->device, &target);

    // Assigning the device to itself must not free what it is about to copy.
    EXPECT_EQ(target.assign(target), &target);
    expectAllFields(target);
    XmlObject notADevice;
    // An XmlObject is accepted as a Persistent but is no mouse device, so the call leaves the
    // fields alone.
    target.assign(notADevice);
    expectAllFields(target);
}

// A test that cannot be copied, as when memory runs out.
class UncopyableTest : public FixtureTest {
  public:
    UncopyableTest(const std::string& testName, Device* testDevice)
        : FixtureTest(testName, testDevice) {}
    // Copying a device goes through the clone() of its tests, so the exception comes up in the
    // middle of an assignment.
    Persistent* clone() const override { throw std::bad_alloc(); }
};

// A device with every Device field away from its default, and one of each owned object.
void fillDeviceFields(MouseDevice& device, const std::string& tag) {
    device.name = "mouse" + tag;
    device.busy = true;
    device.caption = "Caption " + tag;
    device.description = "Description " + tag;
    device.deviceClass = "class " + tag;
    device.addTest(new PointerTest(&device));
    device.tests.back()->currentState = "state " + tag;
    device.addDiagnosis(new FixtureDiagnosis("diagnosis " + tag, &device));
    device.addInterface("usb" + tag, "USB Port", "Root hub", 7);
    device.addPropertyEntry(new Interface("entry " + tag, "", "", 0));
}

TEST_F(MouseDeviceTest, AssignTakesOverEveryDeviceFieldAsACloneHasIt) {
    MouseDevice source("mouse");
    fillDeviceFields(source, "1");
    fillAll(source);
    const std::unique_ptr<Persistent> clone(source.clone());
    const auto& expected = dynamic_cast<const MouseDevice&>(*clone);

    MouseDevice target("other");
    fillDeviceFields(target, "2");
    target.assign(source);

    EXPECT_EQ(streamedBytes(target), streamedBytes(source));
    // The stream holds neither deviceClass nor propertyEntries, so equal bytes say nothing about
    // them.
    EXPECT_EQ(target.deviceClass, expected.deviceClass);
    EXPECT_EQ(target.propertyEntries.size(), expected.propertyEntries.size());
    ASSERT_EQ(target.tests.size(), 1u);
    // The copied tests and diagnoses must point to the target, not to the source or to a temporary
    // copy.
    EXPECT_EQ(target.tests[0]->device, &target);
    ASSERT_EQ(target.diagnoses.size(), 1u);
    EXPECT_EQ(target.diagnoses[0]->device, &target);
}

TEST_F(MouseDeviceTest, AssignThatCannotCopyLeavesTheDeviceAsItWas) {
    MouseDevice source("mouse");
    fillDeviceFields(source, "1");
    // Stands behind a PointerTest that can be copied, so the failure comes once copying has begun.
    source.addTest(new UncopyableTest("uncopyable", &source));
    MouseDevice target("other");
    fillDeviceFields(target, "2");
    fillAll(target);
    // Taken before the call, to be compared after the exception: the old tests, diagnosis and
    // texts must still be there.
    const std::string before = streamedBytes(target);

    EXPECT_THROW(target.assign(source), std::bad_alloc);
    EXPECT_EQ(streamedBytes(target), before);
    EXPECT_EQ(target.deviceClass, "class 2");
    EXPECT_EQ(target.propertyEntries.size(), 1u);
}

}  // namespace
