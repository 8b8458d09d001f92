/*
 * Checks the functions that turn the numbers and names of a pointing device into the texts of a
 * mouse device. The label functions are tested with tables that include values just outside the
 * known ranges, and the fill function is tested with whole property sets. No fixture tree is
 * needed, because the properties are set by hand.
 */
#include "mouse/pointing_device_discovery.h"

#include <gtest/gtest.h>

#include "mouse/mouse_device.h"

namespace {

TEST(PointingDeviceLabels, PointingType) {
    // The named types run from 3 to 9. The neighbours 2 and 10 and the largest value check that
    // everything tried outside this range falls back to "Unknown".
    const std::pair<uint32_t, const char*> cases[] = {
        {3, "Mouse"},
        {4, "Track Ball"},
        {5, "Track Point"},
        {6, "Glide Point"},
        {7, "Touch Pad"},
        {8, "Touch Screen"},
        {9, "Mouse - Optical Sensor"},
        {0, "Unknown"},
        {1, "Unknown"},
        {2, "Unknown"},
        {10, "Unknown"},
        {0xffffffff, "Unknown"},
    };
    for (const auto& [type, label] : cases) {
        EXPECT_EQ(pointingTypeLabel(type), label) << type;
    }
}

TEST(PointingDeviceLabels, Handedness) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Unknown"},     {1, "Not Applicable"}, {2, "Right Handed"},
        {3, "Left Handed"}, {4, "Unknown"},        {0xffffffff, "Unknown"},
    };
    for (const auto& [handedness, label] : cases) {
        EXPECT_EQ(handednessLabel(handedness), label) << handedness;
    }
}

TEST(PointingDeviceLabels, InterfaceAndIrq) {
    struct Case {
        uint32_t deviceInterface;
        const char* label;
        const char* irq;
    };
    // Three numbers, 7, 160 and 161, share the label "BusMouse". The irq text is "12" for
    // interface 4 alone and empty for the other rows, and the fallback label is lower-case here.
    const Case cases[] = {
        {3, "Serial Mouse", ""}, {4, "PS/2 Mouse", "12"}, {5, "Infrared", ""},
        {6, "QV-HIL", ""},       {7, "BusMouse", ""},     {8, "Apple Desktop Bus", ""},
        {160, "BusMouse", ""},   {161, "BusMouse", ""},   {162, "USB Mouse", ""},
        {0, "unknown", ""},      {1, "unknown", ""},      {2, "unknown", ""},
        {9, "unknown", ""},      {163, "unknown", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interfaceLabel(c.deviceInterface), c.label) << c.deviceInterface;
        EXPECT_EQ(irqText(c.deviceInterface), c.irq) << c.deviceInterface;
    }
}

TEST(PointingDeviceLabels, GenericHidNameBecomesHidCompliantMouse) {
    // The replacement needs an exact match: another case or a trailing space leaves the name as it
    // is.
    EXPECT_EQ(mouseTypeName("USB Human Interface Device"), "HID-compliant mouse");
    EXPECT_EQ(mouseTypeName("usb human interface device"), "usb human interface device");
    EXPECT_EQ(mouseTypeName("USB Human Interface Device "), "USB Human Interface Device ");
    EXPECT_EQ(mouseTypeName("PS/2 Compatible Mouse"), "PS/2 Compatible Mouse");
    EXPECT_EQ(mouseTypeName(""), "");
}

TEST(PointingDeviceFill, FieldsFromProperties) {
    struct Case {
        const char* what;
        uint32_t deviceInterface, sampleRate, resolution;
        const char* name;
        const char *description, *irq, *rate, *res, *type;
    };
    // A rate or resolution of 0 means that no value is known and gives an empty text, not "0". The
    // last case uses 4294967295, which would print as -1 if it passed through a signed 32-bit
    // type.
    const Case cases[] = {
        {"PS/2 mouse", 4, 100, 400, "PS/2 Compatible Mouse", "PS/2 Mouse", "12", "100", "400",
         "PS/2 Compatible Mouse"},
        {"USB mouse without values", 162, 0, 0, "USB Human Interface Device", "USB Mouse", "", "",
         "", "HID-compliant mouse"},
        {"largest values stay unsigned", 3, 4294967295u, 2147483648u, "Serial", "Serial Mouse", "",
         "4294967295", "2147483648", "Serial"},
    };
    for (const Case& c : cases) {
        PointingDeviceProperties p;
        // The caption differs from the name on purpose, so mixing up the two would show.
        p.caption = std::string("Caption of ") + c.what;
        p.name = c.name;
        p.deviceInterface = c.deviceInterface;
        p.sampleRate = c.sampleRate;
        p.resolution = c.resolution;
        MouseDevice device;
        fillMouseDevice(device, p);
        EXPECT_EQ(device.caption, p.caption) << c.what;
        EXPECT_EQ(device.description, c.description) << c.what;
        EXPECT_EQ(device.irq, c.irq) << c.what;
        EXPECT_EQ(device.sampleRate, c.rate) << c.what;
        EXPECT_EQ(device.resolution, c.res) << c.what;
        EXPECT_EQ(device.mouseType, c.type) << c.what;
        // The driver is the fixed text "mouse" for each interface.
        EXPECT_EQ(device.deviceDriver, "mouse") << c.what;
        // The properties have no source for these fields, so filling must leave them in their
        // initial state.
        for (const std::string* untouched :
             {&device.emulate3Buttons, &device.extraText, &device.protocol, &device.baudRate,
              &device.emulate3Timeout}) {
            EXPECT_EQ(*untouched, "") << c.what;
        }
        EXPECT_EQ(device.extraNumber, 0) << c.what;
    }
}

}  // namespace
