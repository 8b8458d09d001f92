// The mouse component over the sysfs fixture trees, which only the Linux backends read: the id
// reply of each tree, the debug dump of each device, and the texts of both dictionaries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "model/device.h"
#include "model/test.h"
#include "mouse/pointing_device_discovery.h"
#include "mouse_fixtures.h"
#include "platform/host_name.h"
#include "runtime/debug_log.h"
#include "support/environment_variable.h"
#include "support/temporary_directory.h"
#include "text/translator.h"

namespace {

// One fixture tree and the lines that deviceLines must make of its id reply, in reply order.
struct FixtureCase {
    const char* tree;
    std::vector<std::string> devices;
};

// Properties without a usable value are left out of the reply: the USB mice have no irq,
// SampleRate or Resolution, and the first damaged mouse, whose rate and resolution are listed as
// 0, has neither of those two. The closing 0 in each line is the number of tests, as the
// environment is online. The third USB mouse shows that Mousetype can differ from the caption. A
// missing tree gives an empty reply, not an error.
const FixtureCase kFixtureCases[] = {
    {"sysfs-ps2",
     {"mouse0|ImPS/2 Generic Wheel Mouse|PS/2 Mouse|irq=12,Mousetype=ImPS/2 Generic Wheel "
      "Mouse,device=mouse,SampleRate=100,Resolution=200|0"}},
    {"sysfs-usb",
     {"mouse0|Logitech USB Optical Mouse|USB Mouse|Mousetype=Logitech USB Optical "
      "Mouse,device=mouse|0",
      "mouse1|Kensington Slimblade Trackball|USB Mouse|Mousetype=Kensington Slimblade "
      "Trackball,device=mouse|0",
      "mouse2|USB Human Interface Device|USB Mouse|Mousetype=HID-compliant mouse,device=mouse|0"}},
    {"sysfs-laptop",
     {"mouse0|SynPS/2 Synaptics TouchPad|PS/2 Mouse|irq=12,Mousetype=SynPS/2 Synaptics "
      "TouchPad,device=mouse,SampleRate=80,Resolution=200|0",
      "mouse1|TPPS/2 IBM TrackPoint|PS/2 Mouse|irq=12,Mousetype=TPPS/2 IBM "
      "TrackPoint,device=mouse,SampleRate=100,Resolution=200|0"}},
    {"sysfs-damaged",
     {"mouse0|PS/2 Generic Mouse|PS/2 Mouse|irq=12,Mousetype=PS/2 Generic Mouse,device=mouse|0",
      "mouse1|Odd Values Mouse|PS/2 Mouse|irq=12,Mousetype=Odd Values Mouse,device=mouse|0",
      "mouse2|PixArt USB Optical Mouse|USB Mouse|Mousetype=PixArt USB Optical "
      "Mouse,device=mouse|0"}},
    {"no-such-tree", {}},
};

// The same component goes through all trees, so each id command must replace the devices of the
// tree before it. The size check catches leftovers that the reply would not show: after three
// damaged-tree devices, the missing tree must bring the count down to 0.
TEST_F(MouseComponent, IdentifiesTheDevicesOfEachTree) {
    for (const FixtureCase& c : kFixtureCases) {
        SysfsRoot root(c.tree);
        EXPECT_EQ(deviceLines(component.execute("<id/>"), "idResult"), c.devices) << c.tree;
        EXPECT_EQ(component.devices.size(), c.devices.size()) << c.tree;
    }
}

// Numbering must restart with each command, or the second reply would begin at mouse3. The second
// command is written in capitals, so the test also needs the command name to be matched without
// regard to case.
TEST_F(MouseComponent, SecondIdNumbersFromZeroAgain) {
    SysfsRoot root("sysfs-usb");
    const std::string first = component.execute("<id/>");
    const std::string second = component.execute("<ID/>");
    EXPECT_EQ(second, first);
    std::vector<std::string> names;
    for (const Device* device : component.devices) {
        names.push_back(device->name);
    }
    EXPECT_THAT(names, ::testing::ElementsAre("mouse0", "mouse1", "mouse2"));
}

// Compares the whole reply as text, because deviceLines ignores the property captions, the
// attribute order and the indentation that are fixed here.
TEST_F(MouseComponent, IdReplyOfPs2Mouse) {
    SysfsRoot root("sysfs-ps2");
    EXPECT_EQ(component.execute("<id/>"),
              "<idResult>\n"
              "  <device name=\"mouse0\" class=\"mouseDevice\" caption=\"ImPS/2 Generic Wheel "
              "Mouse\" description=\"PS/2 Mouse\" category=\"Input Devices|Mouse\" "
              "diagnosable=\"0\">\n"
              "    <property name=\"irq\" caption=\"IRQ Number\" value=\"12\"/>\n"
              "    <property name=\"Mousetype\" caption=\"Type\" value=\"ImPS/2 Generic Wheel "
              "Mouse\"/>\n"
              "    <property name=\"device\" caption=\"device driver\" value=\"mouse\"/>\n"
              "    <property name=\"SampleRate\" caption=\"Sample Rate\" value=\"100\"/>\n"
              "    <property name=\"Resolution\" caption=\"Resolution\" value=\"200\"/>\n"
              "  </device>\n"
              "</idResult>\n");
    std::vector<std::string> seen;
    // The events are XML texts too. The first has no description, so getAttribute returns its
    // fallback and the line ends in a bare bar; the second joins the device's caption and
    // description with a dash.
    for (const std::string& event : events) {
        const XmlObject element(event);
        seen.push_back(element.getAttribute("caption", "") + "|" +
                       element.getAttribute("description", ""));
    }
    EXPECT_THAT(seen, ::testing::ElementsAre("Device Discovery Started|",
                                             "Device Discovered|ImPS/2 Generic Wheel Mouse - "
                                             "PS/2 Mouse"));
}

// Either variable alone must switch the component off line. The fixture starts both from nullptr,
// and each pass sets one to "1" before the id command runs, since the tests are attached while the
// devices are being described.
TEST_F(MouseComponent, OffLineEveryDeviceOffersThePointerTest) {
    for (const char* variable : {"KESTRIX_CD", "VORPEL"}) {
        EnvironmentVariable offLine(variable, "1");
        SysfsRoot root("sysfs-laptop");
        const std::vector<std::string> lines = deviceLines(component.execute("<id/>"), "idResult");
        // Stops here on a wrong count, because the code below takes the first device without
        // looking whether there is one.
        ASSERT_EQ(lines.size(), 2u) << variable;
        for (const std::string& line : lines) {
            EXPECT_THAT(line, ::testing::EndsWith("|1")) << variable;
        }
        // Describing again replaces the test instead of adding one.
        Device* device = *component.devices.begin();
        device->catalogXml(false);
        ASSERT_EQ(device->tests.size(), 1u) << variable;
        EXPECT_EQ(device->tests[0]->name, "pointerTest");
        // The test keeps a pointer back to its device, which must still be right after the test
        // was replaced.
        EXPECT_EQ(device->tests[0]->device, device);
    }
}

TEST_F(MouseComponent, DebugDumpOfEachDevice) {
    SysfsRoot root("sysfs-ps2");
    // The systemName line holds the name of the machine running the tests, so the expected text is
    // put together with it instead of a fixed name.
    const std::string host = hostName();
    debugText.clear();
    // The sink is swapped before debugging is switched on, so the whole dump lands in debugText.
    // The previous sink is kept because it is shared by the process and has to be put back at the
    // end.
    const DebugOutputSink old = replaceDebugOutputForTesting(&recordDebugOutput);
    setDebugEnabled(true);
    component.discoverPointingDevices();
    setDebugEnabled(false);
    const std::string dump = debugText;
    EXPECT_THAT(dump, ::testing::HasSubstr("  device handle (xml): mouse\n"
                                           "    deviceID         : class/input/input1\n"
                                           "    description      : ImPS/2 Generic Wheel Mouse\n"
                                           "    caption          : ImPS/2 Generic Wheel Mouse\n"
                                           "    name             : ImPS/2 Generic Wheel Mouse\n"
                                           "    hardwareType     : ImPS/2 Generic Wheel Mouse\n"
                                           "    manufacturer     : \n"
                                           "    infSection       : psmouse\n"
                                           "    handedness       : Unknown\n"
                                           "    pointingType     : Mouse\n"
                                           "    numberOfButtons  : 3\n"
                                           "    status           : OK\n"
                                           "    systemName       : " +
                                           host +
                                           "\n"
                                           "    sampleRate       : 100hz\n"
                                           "    resolution       : 200\n"
                                           "    deviceInterface  : PS/2 Mouse\n"));

    // Without the debug flag nothing is written.
    component.deleteDevices();
    debugText.clear();
    // Starts from an emptied device set and with debugging off, so both checks below speak for
    // this pass alone.
    component.discoverPointingDevices();
    replaceDebugOutputForTesting(old);
    EXPECT_EQ(debugText, "");
    // Finding the mouse again shows that the log stayed empty because of the flag, and not because
    // discovery found nothing.
    EXPECT_EQ(component.devices.size(), 1u);
}

// Checks that the kind and the button count in the dump belong to the right device, using a tree
// that holds a touch pad, a track point and a touch screen.
TEST_F(MouseComponent, DebugDumpNamesTheKindOfEachLaptopDevice) {
    SysfsRoot root("sysfs-laptop");
    debugText.clear();
    const DebugOutputSink old = replaceDebugOutputForTesting(&recordDebugOutput);
    setDebugEnabled(true);
    component.discoverPointingDevices();
    setDebugEnabled(false);
    replaceDebugOutputForTesting(old);
    // One unbroken stretch from the name to the button count ties "Touch Pad" and 2 to the
    // Synaptics device; separate searches could match lines of different devices.
    EXPECT_THAT(debugText,
                ::testing::HasSubstr("    name             : SynPS/2 Synaptics TouchPad\n"
                                     "    hardwareType     : SynPS/2 Synaptics TouchPad\n"
                                     "    manufacturer     : \n"
                                     "    infSection       : psmouse\n"
                                     "    handedness       : Unknown\n"
                                     "    pointingType     : Touch Pad\n"
                                     "    numberOfButtons  : 2\n"));
    EXPECT_THAT(debugText, ::testing::HasSubstr("    pointingType     : Track Point\n"
                                                "    numberOfButtons  : 3\n"));
    // The tree's touch screen has a name starting with ELAN. The platform list reports it with
    // pointing type 8, but discovery leaves it out, so the laptop gives two devices and no dump of
    // a third.
    EXPECT_THAT(debugText, ::testing::Not(::testing::HasSubstr("ELAN")));
}

// Builds the text of a dictionary file, one entry per pair. Keys and values go in unescaped, so
// they must not contain characters that XML reserves, such as & or <.
std::string dictionary(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = "<dictionary>\n";
    for (const auto& [key, value] : entries) {
        text += "<entry><key>" + key + "</key><value>" + value + "</value></entry>\n";
    }
    return text + "</dictionary>\n";
}

// "Mouse" has an entry in both files with different values, so the result tells which file wins:
// "Maus" from sdl, where "Souris" would mean the opposite order. The other keys exist only in the
// durizer file and show that it is used as the fallback.
TEST_F(MouseComponent, TextsComeFromSdlThenDurizer) {
    ScopedWorkDir scratch;
    scratch.write("sdl.xx.xml", dictionary({{"Mouse", "Maus"}}));
    scratch.write("durizer.xx.xml", dictionary({{"Mouse", "Souris"},
                                                {"Input Devices", "Eingabegeraete"},
                                                {"PS/2 Mouse", "PS/2-Maus"},
                                                {"IRQ Number", "IRQ-Nummer"},
                                                {"Type", "Typ"},
                                                {"Infrared", "Infrarot"},
                                                {"unknown", "unbekannt"},
                                                {"Serial Mouse", "Serielle Maus"},
                                                {"BusMouse", "Busmaus"},
                                                {"USB Mouse", "USB-Maus"},
                                                {"QV-HIL", "QV-HIL-Maus"},
                                                {"Apple Desktop Bus", "Apple-Bus"},
                                                {"Track Ball", "Kugel"},
                                                {"Unknown", "Unbekannt"},
                                                {"Right Handed", "Rechts"}}));
    // The argument is the middle part of both file names, and the files are written before this
    // call so that they are there to be loaded.
    startTranslator("xx");
    component.onInitialize();

    SysfsRoot root("sysfs-ps2");
    const XmlObject catalog(component.execute("<catalog/>"));
    ASSERT_EQ(catalog.children.size(), 1u);
    EXPECT_EQ(catalog.children[0].getAttribute("caption", ""), "Maus");
    // The category is translated piece by piece around the bar: no entry exists for "Input
    // Devices|Mouse" as a whole, only for its two halves.
    EXPECT_EQ(catalog.children[0].getAttribute("category", ""), "Eingabegeraete|Maus");

    const XmlObject id(component.execute("<id/>"));
    ASSERT_EQ(id.children.size(), 1u);
    const XmlObject& device = id.children[0];
    EXPECT_EQ(device.getAttribute("description", ""), "PS/2-Maus");
    // Guards the two indexed reads below; irq comes first and Mousetype second.
    ASSERT_GE(device.children.size(), 2u);
    EXPECT_EQ(device.children[0].getAttribute("caption", ""), "IRQ-Nummer");
    EXPECT_EQ(device.children[1].getAttribute("caption", ""), "Typ");
    // Only some interface labels are texts of ours; the debug labels never are.
    const std::pair<uint32_t, const char*> interfaces[] = {
        {3, "Serielle Maus"}, {4, "PS/2-Maus"},         {5, "Infrared"},  {6, "QV-HIL"},
        {7, "Busmaus"},       {8, "Apple Desktop Bus"}, {160, "Busmaus"}, {161, "Busmaus"},
        {162, "USB-Maus"},    {0, "unbekannt"},
    };
    // The dictionary does have entries for "Infrared", "QV-HIL" and "Apple Desktop Bus", so their
    // unchanged labels prove that they are not looked up, rather than that a translation is
    // lacking. Values 7, 160 and 161 share one label, and 0 gives the lower-case "unknown", a
    // different key from "Unknown".
    for (const auto& [value, label] : interfaces) {
        EXPECT_EQ(interfaceLabel(value), label) << value;
    }
    // These keys are in the dictionary as well, so an English result here means that the labels
    // bypass the translator.
    EXPECT_EQ(pointingTypeLabel(3), "Mouse");
    EXPECT_EQ(pointingTypeLabel(4), "Track Ball");
    EXPECT_EQ(pointingTypeLabel(0), "Unknown");
    EXPECT_EQ(handednessLabel(2), "Right Handed");
    EXPECT_EQ(handednessLabel(0), "Unknown");
    // The translator is shared by the whole process; without the reset, later tests would see the
    // German texts.
    resetTranslatorForTesting();
}

}  // namespace
