#include "mouse/wmi_class.h"

#include <utility>

#include "platform/pointing_devices.h"
#include "xml/xml_object.h"

namespace {

const char* const kDefaultNamespace = "\\\\.\\root\\cimv2";
const char* const kPointingDeviceQuery = "select * from Win32_PointingDevice";

// The pointing devices of the machine as objects of the class of pointing devices.
std::vector<WmiObject> pointingDeviceObjects() {
    std::vector<WmiObject> objects;
    const std::string systemName = dvmHostName();
    for (PointingDeviceRecord& record : dvmListPointingDevices()) {
        WmiObject object;
        auto& p = object.properties;
        p.emplace_back("DeviceID", record.deviceId);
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

}  // namespace

WmiClass::WmiClass(const std::string& namespaceText)
    : services(compareNoCase(namespaceText, kDefaultNamespace) == 0) {}

WmiClass::~WmiClass() = default;

uint32_t WmiClass::query(const std::string& wqlText) {
    if (!services) {
        return 1;
    }
    if (compareNoCase(wqlText, kPointingDeviceQuery) != 0) {
        return WBEM_E_FAILED;
    }
    enumerator = pointingDeviceObjects();
    position = 0;
    current = nullptr;
    queried = true;
    return 0;
}

uint32_t WmiClass::next() {
    current = nullptr;
    if (!queried || position >= enumerator.size()) {
        return 0;
    }
    current = &enumerator[position++];
    return 1;
}

const std::variant<std::string, uint32_t>* WmiClass::find(const std::string& propertyName) const {
    if (current == nullptr) {
        return nullptr;
    }
    for (const auto& [name, value] : current->properties) {
        if (compareNoCase(name, propertyName) == 0) {
            return &value;
        }
    }
    return nullptr;
}

uint32_t WmiClass::getText(const std::string& propertyName, std::string& text) {
    const auto* value = find(propertyName);
    if (value == nullptr) {
        return WBEM_E_FAILED;
    }
    if (const auto* number = std::get_if<uint32_t>(value)) {
        text = std::to_string(*number);
    } else {
        text = std::get<std::string>(*value);
    }
    return 0;
}

uint32_t WmiClass::getNumber(const std::string& propertyName, uint32_t& number) {
    const auto* value = find(propertyName);
    if (value == nullptr) {
        return WBEM_E_FAILED;
    }
    const auto* found = std::get_if<uint32_t>(value);
    if (found == nullptr) {
        return WBEM_E_FAILED;  // a text has no number to give
    }
    number = *found;
    return 0;
}
