#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/component_link.h"
#include "model/device_set.h"
#include "persist/persistent.h"

class Device;
class MdaError;
class XmlObject;

// The parser's failure on a command text, as execute raises it (same message).
class CommandParseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Base of every test component: owns the devices, dispatches commands, sends events.
// Persistent stays the first base: its virtual slots come first.
class TestComponent : public Persistent, public ComponentLink {
  public:
    // True while a catalog command runs, on any thread. Set otherwise (a copy of a component
    // that was building one), it holds for every thread.
    std::atomic<bool> buildingCatalog{false};
    DeviceSet devices;  // owned
    EventCallback eventCallback = nullptr;
    std::string componentName;
    // Commands in progress that work with the devices while they call the host (see
    // DeviceUse). While there are any, deleted devices wait in retiredDevices (owned).
    std::atomic<int32_t> devicesInUse{0};
    std::vector<Device*> retiredDevices;

    TestComponent();
    TestComponent(const TestComponent& other);
    TestComponent& operator=(const TestComponent&) = delete;
    ~TestComponent() override;

    // Persistent: devices, then componentName. assign, streamableName and clone stay abstract.
    void stream(ptstream& s, bool writing, uint32_t version) override;

    virtual void onInitialize();
    virtual void onUninitialize();
    // Parses a command text and answers it. Parse failures (as CommandParseError) and failures
    // that are not MdaError leave it uncaught. The text is parsed where it stands: a huge
    // command is not copied first.
    virtual std::string execute(const char* commandText);
    std::string execute(const std::string& commandText) { return execute(commandText.c_str()); }
    // What the dispatcher does with a caught error: the "Error" event (when it can be sent),
    // the failure file of `component`, and the error element's text as the reply.
    static std::string reportCommandError(const MdaError& error, const std::string& component);
    virtual std::string runTest(XmlObject& command);
    virtual std::string cancelTest(XmlObject& command);
    virtual std::string runDiagnosis(XmlObject& command);
    virtual void deviceAction(XmlObject& command);
    virtual void diagRunBegin(XmlObject& runElement);
    virtual void diagRunEnd(XmlObject& runElement);
    virtual std::string catalog() = 0;
    virtual std::string identify() = 0;
    virtual void describeDevices(XmlObject& parent, const DeviceSet& deviceSet);

    // ComponentLink.
    std::string sendEvent(const std::string& eventText) override;
    void sendDiagEvent(const std::string& caption, const std::string& description) override;
    std::string configuredName() const override;
    EventCallback hostCallback() const override;
    std::string deviceNameFor(const std::string& stem) const override;

    Device* findDevice(const std::string& name) const;
    // buildingCatalog, as it applies to the calling thread's commands: true from the start of
    // this thread's outermost catalog command to its end (catalogs sent from the callback of a
    // catalog nest in it); commands that other threads send meanwhile name their devices as
    // usual.
    bool catalogBuiltByThisThread() const;
    // The catalog command's mark, kept by its dispatcher (CatalogFlag).
    void beginCatalog();
    void endCatalog();
    // Empties the set. The devices are destroyed at once, or when the last DeviceUse ends.
    void deleteDevices();
    void beginDeviceUse();
    void endDeviceUse();

  private:
    void destroyRetiredDevices();

    mutable std::mutex catalogMutex_;
    int32_t catalogCommands_ = 0;  // in progress, over every thread and level; under catalogMutex_
};

// Held by a command that works with the component's devices while the host is called back: a
// host may send another command from its callback, and devices that command deletes must
// outlive the one still using them.
class DeviceUse {
  public:
    explicit DeviceUse(TestComponent& component) : component_(component) {
        component_.beginDeviceUse();
    }
    ~DeviceUse() { component_.endDeviceUse(); }
    DeviceUse(const DeviceUse&) = delete;
    DeviceUse& operator=(const DeviceUse&) = delete;

  private:
    TestComponent& component_;
};

// The one component of the library; null while it is not initialised.
extern TestComponent* theComponent;
