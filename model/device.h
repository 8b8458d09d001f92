#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "model/interface.h"
#include "persist/persistent.h"

class Diagnosis;
class Test;
class XmlObject;

// One testable piece of hardware, keyed by its name in the component's device set. Owns its
// tests, diagnoses and property entries.
class Device : public Persistent {
  public:
    std::string name;
    std::atomic<bool> busy{false};  // a locking test runs on it; may be read from another thread
    std::string caption = "Device";
    std::string description = "Device";
    std::string deviceClass;   // not persisted; overrides classText() when set
    std::vector<Test*> tests;  // owned
    std::vector<Interface> interfaces;
    std::vector<Diagnosis*> diagnoses;        // owned
    std::vector<Interface*> propertyEntries;  // owned, not persisted
    // Owned, not persisted: tests replaced while they were running, kept until they end.
    std::vector<Test*> retiredTests;

    Device();
    // With numbered true, trailing digits are stripped and the first free number appended
    // (no number while the catalog is built or without a component).
    Device(const std::string& name, bool numbered);
    // Clones tests and diagnoses; the clones refer to the new device.
    Device(const Device& other);
    Device& operator=(const Device&) = delete;
    ~Device() override;

    // name, busy, caption, description, tests, interfaces, diagnoses.
    void stream(ptstream& s, bool writing, uint32_t version) override;

    virtual std::string classText() const;
    virtual void beginAccess();
    virtual void endAccess();
    virtual void deviceAction(XmlObject& command);
    virtual void describe(XmlObject& deviceElement, bool catalogOnly) = 0;

    // Takes ownership; replaces (destroys) the first other test of the same name. A replaced
    // test that is still running is destroyed only once its run has ended.
    void addTest(Test* test);
    Test* findTest(const std::string& testName) const;
    void addTestDescribed(Test* test, XmlObject& parent);
    void addDiagnosis(Diagnosis* diagnosis);
    Diagnosis* findDiagnosis(const std::string& diagnosisName) const;
    void addInterface(const std::string& interfaceName, const std::string& interfaceCaption,
                      const std::string& interfaceDescription, int32_t role);
    void addPropertyEntry(Interface* entry);
    // The "device" element, serialized; sends the "Device Discovered" notification.
    std::string catalogXml(bool catalogOnly);
    // One "interface" child of `deviceElement` per interface.
    void addInterfaceElements(XmlObject& deviceElement) const;

    std::string runTest(XmlObject& command);  // defined with the test run
    void cancelTest(XmlObject& command);
    std::string runDiagnosis(XmlObject& command);  // defined with the diagnosis run
    void notifyOutput(const std::string& outputCaption, const std::string& text);

  protected:
    // The Device part of assign: takes over the state of `fresh`, a copy just made of the
    // source, by swaps only, so that nothing can fail halfway. The old tests, diagnoses and
    // property entries go to `fresh`; retired tests stay, they may still be running.
    void takeOver(Device& fresh) noexcept;

  private:
    void destroyOwned() noexcept;
    void applyNamingRule();
    void destroyEndedRetiredTests();
};

class MdaError;

// The error for a failure of another kind inside the test or diagnosis `name` of `device`
// (which may be null): "Varnel Diagnostics internal error", mapped as a front-end error.
MdaError internalErrorFor(const Device* device, const std::string& name, const std::string& what);
