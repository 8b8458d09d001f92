#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "../model/model_fixtures.h"
#include "component/component.h"
#include "component/search_device.h"
#include "xml/xml_object.h"

namespace {

// Keeps the set's own order, so comparing the result checks order as well as content.
std::vector<std::string> namesOf(const DeviceSet& devices) {
    std::vector<std::string> names;
    for (const Device* device : devices) {
        names.push_back(device->name);
    }
    return names;
}

TEST(TestComponentTest, DevicesAreOrderedNaturallyAndFoundByName) {
    FixtureComponent component;
    for (const char* name : {"mouse10", "mouse2", "mouse", "pad1", "mouse0"}) {
        component.devices.insert(new FixtureDevice(name));
    }
    // Digits compare by value, so mouse2 comes before mouse10 although "1" sorts before "2" as
    // text. A bare "mouse" comes before its numbered names.
    EXPECT_EQ(namesOf(component.devices),
              (std::vector<std::string>{"mouse", "mouse0", "mouse2", "mouse10", "pad1"}));

    ASSERT_NE(component.findDevice("mouse2"), nullptr);
    EXPECT_EQ(component.findDevice("mouse2")->name, "mouse2");
    // Lookup needs the exact name: a leading zero or another case finds nothing, even though 02
    // and 2 have the same value.
    EXPECT_EQ(component.findDevice("mouse02"), nullptr);
    EXPECT_EQ(component.findDevice("Mouse2"), nullptr);
    EXPECT_EQ(component.findDevice(""), nullptr);

    component.deleteDevices();
    EXPECT_TRUE(component.devices.empty());
    // The lookup gives null after deletion, so no pointer to a deleted device can be found by
    // name.
    EXPECT_EQ(component.findDevice("mouse2"), nullptr);
}

TEST(TestComponentTest, CopyClonesEveryDevice) {
    FixtureComponent source;
    source.componentName = "durizer.so";
    source.eventCallback = recordEvent;
    auto* device = new FixtureDevice("mouse0");
    device->addTest(new FixtureTest("pointerTest", device));
    source.devices.insert(device);
    source.devices.insert(new FixtureDevice("mouse1"));

    FixtureComponent copy(source);

    EXPECT_EQ(copy.componentName, "durizer.so");
    EXPECT_EQ(copy.eventCallback, &recordEvent);
    EXPECT_EQ(namesOf(copy.devices), namesOf(source.devices));
    Device* copied = copy.findDevice("mouse0");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, device);
    ASSERT_EQ(copied->tests.size(), 1u);
    EXPECT_NE(copied->tests[0], device->tests[0]);
    // The cloned test must point to the cloned device. Left on the source's device, it would
    // dangle once the source is gone.
    EXPECT_EQ(copied->tests[0]->device, copied);
}

// A device that cannot be copied, as when memory runs out.
class UncopyableDevice : public FixtureDevice {
  public:
    using FixtureDevice::FixtureDevice;
    Persistent* clone() const override { throw std::bad_alloc(); }
};

// The sanitizer build reports the devices cloned before the failure if the copy keeps them.
TEST(TestComponentTest, CopyThatCannotCloneADeviceFailsWithoutLeftovers) {
    FixtureComponent source;
    source.devices.insert(new FixtureDevice("mouse0"));
    // mouse1 sorts after mouse0, so a copy that walks the set in order already owns one clone when
    // this device throws. With the names swapped there would be nothing to leave behind.
    source.devices.insert(new UncopyableDevice("mouse1"));
    EXPECT_THROW(FixtureComponent copy(source), std::bad_alloc);
}

TEST(TestComponentTest, DescribeDevicesAppendsEachDeviceElementInOrder) {
    recordedEvents().clear();
    FixtureComponent component;
    component.eventCallback = recordEvent;
    ScopedComponent scope(&component);
    component.devices.insert(new FixtureDevice("mouse1"));
    component.devices.insert(new FixtureDevice("mouse0"));

    XmlObject parent;
    parent.name = "idResult";
    component.describeDevices(parent, component.devices);

    ASSERT_EQ(parent.children.size(), 2u);
    EXPECT_EQ(parent.children[0].getAttribute("name", ""), "mouse0");
    EXPECT_EQ(parent.children[1].getAttribute("name", ""), "mouse1");
    // Described as real devices, not catalog templates.
    EXPECT_EQ(parent.children[0].children[0].getAttribute("catalogOnly", ""), "0");
    EXPECT_EQ(parent.children[0].children[0].depth(), 2);
}

TEST(SearchDeviceTest, KeepsItsNameAndDescribesNothing) {
    FixtureComponent component;
    ScopedComponent scope(&component);
    component.devices.insert(new FixtureDevice("mouse0"));
    SearchDevice key("mouse12");  // never numbered, never stripped
    EXPECT_EQ(key.name, "mouse12");
    EXPECT_EQ(key.streamableName(), "SearchDevice");
    XmlObject element;
    key.describe(element, false);
    EXPECT_TRUE(element.children.empty());
    EXPECT_TRUE(element.attributes.empty());
}

}  // namespace
