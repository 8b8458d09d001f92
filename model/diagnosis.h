#pragma once

#include <string>

#include "persist/persistent.h"

class Device;
class XmlObject;

// A non-interactive examination of a device that reports findings into a result element.
class Diagnosis : public Persistent {
  public:
    std::string name;
    Device* device = nullptr;  // not owned
    std::string caption;
    std::string description;
    bool failed = false;  // not persisted; stays set once an error was added

    Diagnosis();
    Diagnosis(std::string name, Device* device);
    Diagnosis(const Diagnosis& other);
    Diagnosis& operator=(const Diagnosis&) = delete;
    ~Diagnosis() override;

    // name, device, caption, description. assign, streamableName and clone stay abstract.
    void stream(ptstream& s, bool writing, uint32_t version) override;

    // Examines the device, adds findings and currentState to result.
    virtual void diagnose(XmlObject& command, XmlObject& result) = 0;

    // Reporting; a null device means this diagnosis's device.
    void addInfo(XmlObject& result, const std::string& infoCaption, Device* about = nullptr);
    void addError(XmlObject& result, const std::string& message, const std::string& detail,
                  Device* about = nullptr);
    void addWarning(XmlObject& result, const std::string& message, const std::string& detail);
    void addFormattedTextFile(XmlObject& result, const std::string& fileName);
    void addDeviceAction(XmlObject& result, const std::string& action,
                         const std::string& actionCaption, Device* about = nullptr,
                         Device* subDevice = nullptr);

    // This diagnosis's "diagnosisResult" element; every failure ends inside it.
    XmlObject run(XmlObject& command);
};
