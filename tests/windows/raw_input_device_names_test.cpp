// The device under test among the raw-input devices: recorded raw-input device names (as
// GetRawInputDeviceInfo gives them) against a saved answer of the management service for the
// same machine's pointing devices (their PNPDeviceID).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "mouse/recorded_wmi_answer.h"
#include "platform/pointer_sources.h"
#include "platform/windows/raw_input_device_name.h"

namespace {

const std::string kMouseInterface = "#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";

std::vector<std::string> pnpDeviceIds() {
    const std::unique_ptr<ManagementConnection> answer =
        recordedWmiAnswer(std::string(DURIZER_FIXTURES_DIR) + "/wmi-raw-input/answer.xml");
    std::vector<std::string> ids;
    std::vector<ManagementObject> objects;
    if (answer == nullptr || answer->query("select * from Win32_PointingDevice", objects) != 0) {
        return ids;
    }
    for (const ManagementObject& object : objects) {
        for (const auto& [name, value] : object.properties) {
            if (name == "PNPDeviceID") {
                ids.push_back(std::get<std::string>(value));
            }
        }
    }
    return ids;
}

struct NameRow {
    std::string rawName;
    int device;  // index in the answer; -1: none of them
};

TEST(RawInputDeviceNames, EachRecordedNameFindsItsDeviceInTheAnswer) {
    const std::vector<std::string> ids = pnpDeviceIds();
    ASSERT_EQ(ids.size(), 4u);
    const NameRow rows[] = {
        // A USB mouse: the instance id's letters in either case.
        {"\\\\?\\HID#VID_046D&PID_C077#7&2a2b3c4d&0&0000" + kMouseInterface, 0},
        {"\\\\?\\HID#VID_046D&PID_C077#7&2A2B3C4D&0&0000" + kMouseInterface, 0},
        // The same prefix as the kernel writes it.
        {"\\??\\HID#VID_046D&PID_C077#7&2a2b3c4d&0&0000" + kMouseInterface, 0},
        {"\\\\?\\ACPI#PNP0F13#4&1bd7f811&0" + kMouseInterface, 1},
        // One collection of a receiver with several: its own instance, not the receiver's.
        {"\\\\?\\HID#VID_046D&PID_C52B&MI_01&Col01#8&3a1f09c&0&0000" + kMouseInterface, 2},
        {"\\\\?\\HID#VID_046D&PID_C52B&MI_01&Col02#8&3a1f09c&0&0001" + kMouseInterface, -1},
        {"\\\\?\\Root#RDP_MOU#0000" + kMouseInterface, 3},
        // Another mouse of the same model has another instance.
        {"\\\\?\\HID#VID_046D&PID_C077#7&11111111&0&0000" + kMouseInterface, -1},
        // Names of no such form name no device.
        {"\\\\?\\HID#VID_046D&PID_C077#7&2a2b3c4d&0&0000", -1},
        {"HID#VID_046D&PID_C077#7&2a2b3c4d&0&0000" + kMouseInterface, -1},
        {"", -1},
    };
    for (const NameRow& row : rows) {
        int found = -1;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (pointerDeviceMatch(ids[i])->isDevice({row.rawName, ""})) {
                EXPECT_EQ(found, -1) << row.rawName << " matches two devices";
                found = static_cast<int>(i);
            }
        }
        EXPECT_EQ(found, row.device) << row.rawName;
    }
    // A device restored from the state file has no id: no name is it.
    EXPECT_FALSE(pointerDeviceMatch("")->isDevice({"", ""}));
    EXPECT_EQ(pointerDeviceMatch(ids[1])->expectedName(), "ACPI\\PNP0F13\\4&1BD7F811&0");
}

TEST(RawInputDeviceNames, InstanceIdIsTheNameWithoutPrefixAndInterface) {
    EXPECT_EQ(instanceIdOfRawInputName("\\\\?\\HID#VID_1&PID_2#3&4" + kMouseInterface),
              "HID\\VID_1&PID_2\\3&4");
    EXPECT_EQ(instanceIdOfRawInputName("\\\\?\\#{x}"), "");
    EXPECT_EQ(instanceIdOfRawInputName("\\\\?\\A#B"), "");
    EXPECT_TRUE(sameInstanceId("HID\\VID_1", "hid\\vid_1"));
    EXPECT_FALSE(sameInstanceId("", ""));
    EXPECT_FALSE(sameInstanceId("HID\\VID_1", "HID\\VID_12"));
}

}  // namespace
