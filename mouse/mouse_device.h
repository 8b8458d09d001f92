#pragma once

#include <cstdint>
#include <string>

#include "model/device.h"

// One pointing device of the machine, or the catalog's template for any mouse.
class MouseDevice : public Device {
  public:
    // Persisted in this order after the Device fields.
    std::string irq;
    std::string emulate3Buttons;
    std::string deviceDriver;
    std::string mouseType;
    std::string extraText;  // kept in the state file, never shown
    std::string protocol;
    int32_t extraNumber = 0;  // kept in the state file, never shown
    std::string baudRate;
    std::string sampleRate;
    std::string resolution;
    std::string emulate3Timeout;
    // Not persisted: what discovery says about the device itself, for the pointer test to find
    // its reports (empty and 0 for a device restored from the state file).
    std::string pnpDeviceId;
    uint32_t deviceInterface = 0;

    MouseDevice();  // for the class registry: empty name, no naming rule
    explicit MouseDevice(const std::string& name);  // numbered
    MouseDevice(const MouseDevice& other);
    MouseDevice& operator=(const MouseDevice&) = delete;
    ~MouseDevice() override;

    uint32_t streamVersion() const override;
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    std::string classText() const override;
    void beginAccess() override;
    void endAccess() override;
    void deviceAction(XmlObject& command) override;
    // Category, the non-empty properties and, for the catalog or off-line, the pointer test.
    void describe(XmlObject& deviceElement, bool catalogOnly) override;
    // Category, caption, description and the non-empty properties alone.
    void describeProperties(XmlObject& deviceElement) const;
};
