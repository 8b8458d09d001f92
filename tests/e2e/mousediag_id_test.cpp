// mousediag id on the bundled copies of machines' sysfs trees: the pointing devices in
// input-node order, with their labels and properties.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_host.h"
#include "xml/xml_object.h"

namespace {

// Runs the host program's id command once per case and compares the devices in its XML reply with
// the expected ones. The case's tree goes in through DURIZER_SYSFS_ROOT and its environment
// through an argument. Each device element is flattened to one line, with propertyValue supplying
// the properties, so that a single vector comparison covers count, order, labels, properties and
// number of tests.
struct IdCase {
    const char* label;
    const char* tree;
    const char* environment;
    // name|description|irq|SampleRate|Resolution|tests, one line per device
    std::vector<std::string> devices;
};

// Names the case in test listings.
void PrintTo(const IdCase& c, std::ostream* out) {
    *out << c.label;
}

// The first property child with this name wins. A missing property gives "-", while one present
// without a value gives an empty string, so the two stay apart in the compared lines.
std::string propertyValue(const XmlObject& device, const std::string& name) {
    for (const XmlObject* property : device.childrenNamed("property")) {
        if (property->getAttribute("name", "") == name) {
            return property->getAttribute("value", "");
        }
    }
    return "-";
}

class MousediagId : public ::testing::TestWithParam<IdCase> {};

TEST_P(MousediagId, ListsThePointingDevicesOfTheTree) {
    const IdCase& c = GetParam();
    e2e::HostProgram program({DURIZER_HOST_PATH, "--environment", c.environment, "id"},
                             {{"DURIZER_SYSFS_ROOT", e2e::fixturePath(c.tree)}},
                             {"KESTRIX_CD", "VORPEL"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.finish(), 0) << program.standardError();

    const XmlObject reply(program.standardOutput());
    EXPECT_EQ(reply.name, "idResult") << program.standardOutput();
    std::vector<std::string> lines;
    for (const XmlObject* device : reply.childrenNamed("device")) {
        EXPECT_EQ(device->getAttribute("class", ""), "mouseDevice");
        EXPECT_EQ(device->getAttribute("category", ""), "Input Devices|Mouse");
        // The field order must match the one given at IdCase::devices. The laptop's mouse0, with
        // irq 12, rate 80, resolution 200 and no test children, becomes mouse0|PS/2
        // Mouse|12|80|200|0.
        lines.push_back(device->getAttribute("name", "") + "|" +
                        device->getAttribute("description", "") + "|" +
                        propertyValue(*device, "irq") + "|" + propertyValue(*device, "SampleRate") +
                        "|" + propertyValue(*device, "Resolution") + "|" +
                        std::to_string(device->childrenNamed("test").size()));
    }
    // An absent, extra or reordered device fails here. For NoTree the empty list must still come
    // with exit status 0 and an idResult reply.
    EXPECT_EQ(lines, c.devices) << program.standardOutput();
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Trees, MousediagId,
    ::testing::Values(
        IdCase{"Ps2", "sysfs-ps2", "online", {"mouse0|PS/2 Mouse|12|100|200|0"}},
        IdCase{
            "Usb",
            "sysfs-usb",
            "online",
            {"mouse0|USB Mouse|-|-|-|0", "mouse1|USB Mouse|-|-|-|0", "mouse2|USB Mouse|-|-|-|0"}},
        IdCase{"Laptop",
               "sysfs-laptop",
               "online",
               {"mouse0|PS/2 Mouse|12|80|200|0", "mouse1|PS/2 Mouse|12|100|200|0"}},
        // A zero rate and resolution, and values that are no numbers, give no property.
        IdCase{"Damaged",
               "sysfs-damaged",
               "online",
               {"mouse0|PS/2 Mouse|12|-|-|0", "mouse1|PS/2 Mouse|12|-|-|0",
                "mouse2|USB Mouse|-|-|-|0"}},
        IdCase{"NoTree", "no-such-tree", "online", {}},
        // Off-line every device offers the pointer test.
        IdCase{"Ps2AndUsbOffline",
               "e2e-usb-mouse",
               "diagscd",
               {"mouse0|PS/2 Mouse|12|100|200|1", "mouse1|USB Mouse|-|-|-|1"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
