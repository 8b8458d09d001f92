#include "platform/management_objects.h"

#include <strings.h>

#include "platform/host_name.h"
#include "platform/linux/pointing_devices.h"
#include "platform/pointing_device_class.h"

namespace {

// The pointing devices of the machine as objects of the class of pointing devices.
std::vector<ManagementObject> pointingDeviceObjects() {
    std::vector<ManagementObject> objects;
    const std::string systemName = hostName();
    for (PointingDeviceRecord& record : listPointingDevices()) {
        ManagementObject object;
        auto& p = object.properties;
        p.emplace_back("DeviceID", record.deviceId);
        // Where the device's reports can be told apart: its input node.
        p.emplace_back("PNPDeviceID", record.deviceId);
        // A device without a name lacks the properties taken from it.
        if (record.name) {
            for (const char* property : {"Description", "Caption", "Name", "HardwareType"}) {
                p.emplace_back(property, *record.name);
            }
        }
        if (record.manufacturer) {
            p.emplace_back("Manufacturer", std::move(*record.manufacturer));
        }
        if (record.driver) {
            p.emplace_back("InfSection", std::move(*record.driver));
        }
        p.emplace_back("Status", std::string("OK"));
        if (!systemName.empty()) {
            p.emplace_back("SystemName", systemName);
        }
        if (record.sampleRate) {
            p.emplace_back("SampleRate", *record.sampleRate);
        }
        if (record.resolution) {
            p.emplace_back("Resolution", *record.resolution);
        }
        p.emplace_back("PointingType", record.pointingType);
        // Handedness: not recorded by the system, so never present.
        p.emplace_back("NumberOfButtons", record.numberOfButtons);
        p.emplace_back("DeviceInterface", record.deviceInterface);
        objects.push_back(std::move(object));
    }
    return objects;
}

// The one class the system's sources describe: the pointing devices.
class PointingDeviceConnection : public ManagementConnection {
  public:
    uint32_t query(const std::string& wqlText, std::vector<ManagementObject>& objects) override {
        // No query language is parsed: an extra space or a where clause already makes the query
        // fail, and then the caller's objects stay as they were.
        if (strcasecmp(wqlText.c_str(), kPointingDeviceQuery) != 0) {
            return kManagementFailed;
        }
        objects = pointingDeviceObjects();
        return 0;
    }
};

}  // namespace

std::unique_ptr<ManagementConnection> connectManagement(const std::string& namespaceText) {
    if (strcasecmp(namespaceText.c_str(), kPointingDeviceNamespace) != 0) {
        return nullptr;
    }
    return std::make_unique<PointingDeviceConnection>();
}
