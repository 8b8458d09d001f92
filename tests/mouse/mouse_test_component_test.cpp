/*
 * Checks the parts of the mouse component that do not depend on reading real devices: the catalog
 * command and the copying of components. Commands go in as XML text through execute, and the
 * replies are parsed again and compared. The catalog tests look at the component's device set as
 * well as the reply, since a catalog must describe a template without touching that set. The copy
 * test builds its components by hand, outside the fixture, and so clears theComponent itself.
 */
#include "mouse/mouse_test_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/device.h"
#include "mouse/mouse_device.h"
#include "mouse_fixtures.h"
#include "support/environment_variable.h"
#include "xml/xml_object.h"

// mouse_test_component_linux_test.cpp has the cases over the sysfs fixture trees.
namespace {

TEST_F(MouseComponent, CatalogHoldsOneTemplateMouse) {
    // A missing tree and one with three mice must give the same reply, which shows that the
    // catalog does not depend on the hardware. The expected line has an unnumbered name, no
    // properties and one test.
    for (const char* tree : {"no-such-tree", "sysfs-usb"}) {
        SysfsRoot root(tree);
        const std::string reply = component.execute("<catalog/>");
        EXPECT_THAT(deviceLines(reply, "catResult"),
                    ::testing::ElementsAre("mouse|Mouse|Device||1"))
            << tree;
        const XmlObject result(reply);
        ASSERT_EQ(result.children.size(), 1u);
        EXPECT_EQ(attributeNames(result.children[0]),
                  "name class caption description category diagnosable");
        EXPECT_TRUE(component.devices.empty()) << tree;
        EXPECT_FALSE(component.buildingCatalog);
    }
}

TEST_F(MouseComponent, CatalogLeavesIdentifiedDevicesAlone) {
    SysfsRoot root("sysfs-laptop");
    component.execute("<id/>");
    // Keeps the pointers, not the names, so devices that were deleted and rebuilt with equal
    // values would normally be noticed.
    const std::vector<Device*> before(component.devices.begin(), component.devices.end());
    component.execute("<Catalog/>");
    EXPECT_EQ(std::vector<Device*>(component.devices.begin(), component.devices.end()), before);
}

TEST(MouseTestComponentCopies, CloneAndAssign) {
    theComponent = nullptr;
    MouseTestComponent source;
    source.componentName = "mouse component";
    auto* device = new MouseDevice("mouse3");
    device->mouseType = "Trackball";
    source.devices.insert(device);

    std::unique_ptr<Persistent> clone(source.clone());
    auto* copy = dynamic_cast<MouseTestComponent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->streamableName(), "MouseTestComponent");
    EXPECT_EQ(copy->componentName, "mouse component");
    ASSERT_EQ(copy->devices.size(), 1u);
    // The clone must hold a device object of its own, with the same mouseType.
    EXPECT_NE(*copy->devices.begin(), device);
    EXPECT_EQ(static_cast<MouseDevice*>(*copy->devices.begin())->mouseType, "Trackball");

    MouseTestComponent target;
    target.devices.insert(new MouseDevice("other"));
    EXPECT_EQ(target.assign(source), &target);
    EXPECT_EQ(target.componentName, "mouse component");
    ASSERT_EQ(target.devices.size(), 1u);
    // The assigned device replaces "other" and is called "mouse", without the number in "mouse3".
    EXPECT_EQ((*target.devices.begin())->name, "mouse");
    // Self-assignment must not empty the set before copying from it.
    EXPECT_EQ(target.assign(target), &target);
    EXPECT_EQ(target.devices.size(), 1u);
    MouseDevice notAComponent;
    // An object of another class is not a source: the devices stay as they were.
    target.assign(notAComponent);
    EXPECT_EQ(target.devices.size(), 1u);
}

}  // namespace
