// WmiClass over the Linux connection, which answers the class of pointing devices from the
// sysfs fixture trees: namespaces and queries it knows, and the properties of their devices.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "mouse/wmi_class.h"
#include "platform/host_name.h"
#include "platform/pointing_device_class.h"
#include "support/environment_variable.h"

namespace {

TEST(WmiClass, WithoutConnectionQueryReturnsOne) {
    SysfsRoot root("sysfs-ps2");
    for (const char* space : {"\\\\.\\root\\default", "", "root\\cimv2", "\\\\.\\root\\cimv2\\x"}) {
        WmiClass connection(space);
        EXPECT_EQ(connection.query(kPointingDeviceQuery), 1u) << space;
        EXPECT_EQ(connection.next(), 0u) << space;
    }
}

TEST(WmiClass, NamespaceAndQueryIgnoreCase) {
    SysfsRoot root("sysfs-ps2");
    WmiClass connection("\\\\.\\ROOT\\CimV2");
    ASSERT_EQ(connection.query("SELECT * FROM win32_pointingdevice"), 0u);
    EXPECT_EQ(connection.next(), 1u);
    EXPECT_EQ(connection.next(), 0u);
}

TEST(WmiClass, OtherQueriesFail) {
    SysfsRoot root("sysfs-ps2");
    for (const char* wql : {"select * from Win32_Keyboard", "select * from Win32_PointingDevice ",
                            "select Name from Win32_PointingDevice", ""}) {
        WmiClass connection(kPointingDeviceNamespace);
        EXPECT_EQ(connection.query(wql), kManagementFailed) << wql;
        EXPECT_EQ(connection.next(), 0u) << wql;
    }
}

TEST(WmiClass, PropertiesOfPs2Mouse) {
    SysfsRoot root("sysfs-ps2");
    WmiClass connection(kPointingDeviceNamespace);
    ASSERT_EQ(connection.query(kPointingDeviceQuery), 0u);
    ASSERT_EQ(connection.next(), 1u);
    const std::pair<const char*, const char*> texts[] = {
        {"DeviceID", "class/input/input1"},
        {"Description", "ImPS/2 Generic Wheel Mouse"},
        {"Caption", "ImPS/2 Generic Wheel Mouse"},
        {"Name", "ImPS/2 Generic Wheel Mouse"},
        {"name", "ImPS/2 Generic Wheel Mouse"},
        {"HardwareType", "ImPS/2 Generic Wheel Mouse"},
        {"InfSection", "psmouse"},
        {"Status", "OK"},
        {"SampleRate", "100"},  // a number read as text gives its decimal form
    };
    for (const auto& [property, expected] : texts) {
        std::string text = "before";
        EXPECT_EQ(connection.getText(property, text), 0u) << property;
        EXPECT_EQ(text, expected) << property;
    }
    std::string systemName;
    EXPECT_EQ(connection.getText("SystemName", systemName), 0u);
    EXPECT_EQ(systemName, hostName());

    const std::pair<const char*, uint32_t> numbers[] = {
        {"SampleRate", 100},    {"Resolution", 200},    {"PointingType", 3},
        {"NumberOfButtons", 3}, {"DeviceInterface", 4},
    };
    for (const auto& [property, expected] : numbers) {
        uint32_t number = 77;
        EXPECT_EQ(connection.getNumber(property, number), 0u) << property;
        EXPECT_EQ(number, expected) << property;
    }

    // Missing, null, unknown or mistyped properties fail and leave the variable alone.
    for (const char* property : {"Manufacturer", "Handedness", "NoSuchProperty", ""}) {
        std::string text = "kept";
        EXPECT_EQ(connection.getText(property, text), kManagementFailed) << property;
        EXPECT_EQ(text, "kept") << property;
    }
    for (const char* property : {"Handedness", "Caption", "NoSuchProperty"}) {
        uint32_t number = 77;
        EXPECT_EQ(connection.getNumber(property, number), kManagementFailed) << property;
        EXPECT_EQ(number, 77u) << property;
    }
    EXPECT_EQ(connection.next(), 0u);
    std::string text = "kept";
    EXPECT_EQ(connection.getText("Name", text), kManagementFailed);
    EXPECT_EQ(text, "kept");
}

TEST(WmiClass, ManufacturerOfUsbMiceAndMissingRate) {
    SysfsRoot root("sysfs-usb");
    WmiClass connection(kPointingDeviceNamespace);
    ASSERT_EQ(connection.query(kPointingDeviceQuery), 0u);
    const char* const manufacturers[] = {"Logitech", "Kensington", nullptr};
    for (const char* expected : manufacturers) {
        ASSERT_EQ(connection.next(), 1u);
        std::string text = "kept";
        uint32_t rate = 77;
        EXPECT_EQ(connection.getText("Manufacturer", text), expected ? 0u : kManagementFailed);
        EXPECT_EQ(text, expected ? expected : "kept");
        EXPECT_EQ(connection.getNumber("SampleRate", rate), kManagementFailed);
        EXPECT_EQ(rate, 77u);
    }
    EXPECT_EQ(connection.next(), 0u);
}

TEST(WmiClass, TwoConnectionsOneAfterTheOther) {
    SysfsRoot root("sysfs-laptop");
    for (int round = 0; round < 2; ++round) {
        WmiClass connection(kPointingDeviceNamespace);
        ASSERT_EQ(connection.query(kPointingDeviceQuery), 0u);
        int count = 0;
        while (connection.next() == 1) {
            ++count;
        }
        EXPECT_EQ(count, 2) << round;
    }
}

}  // namespace
