#include "component/component.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "component/command_lock.h"
#include "component/search_device.h"
#include "environment/failure_log_file.h"
#include "model/component_state_mutex.h"
#include "model/device.h"
#include "persist/ptstream.h"
#include "runtime/debug_log.h"
#include "runtime/text_compare.h"
#include "runtime/version.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_characters.h"
#include "xml/xml_object.h"

TestComponent* theComponent = nullptr;

ComponentLink* linkedComponent() {
    return theComponent;
}

namespace {

// Catalog commands in progress on the calling thread: one inside another when the host sends a
// catalog from the callback of a catalog.
thread_local int32_t catalogsOfThisThread = 0;

// Marks a catalog command as in progress however the catalog row is left.
class CatalogFlag {
  public:
    explicit CatalogFlag(TestComponent& component) : component_(component) {
        ++catalogsOfThisThread;
        component_.beginCatalog();
    }
    ~CatalogFlag() {
        component_.endCatalog();
        --catalogsOfThisThread;
    }
    CatalogFlag(const CatalogFlag&) = delete;
    CatalogFlag& operator=(const CatalogFlag&) = delete;

  private:
    TestComponent& component_;
};

}  // namespace

TestComponent::TestComponent() = default;

// Makes a deep copy: every device is cloned, and the copy owns its clones.
TestComponent::TestComponent(const TestComponent& other)
    : Persistent(other),
      buildingCatalog(other.buildingCatalog.load()),
      eventCallback(other.eventCallback),
      componentName(other.componentName) {
    // No destructor runs for a copy that fails halfway, so it releases its clones itself.
    try {
        for (const Device* device : other.devices) {
            std::unique_ptr<Persistent> made(device->clone());
            auto* copy = dynamic_cast<Device*>(made.get());
            // Ownership passes to the set only when the insertion succeeds. A clone that is no
            // Device, or that the set refuses as a duplicate, is destroyed by the unique_ptr.
            if (copy != nullptr && devices.insert(copy).second) {
                made.release();
            }
        }
    } catch (...) {
        deleteDevices();
        throw;
    }
}

TestComponent::~TestComponent() {
    // With a use still open this only moves the devices to the retired list, so that list has to
    // be emptied afterwards.
    deleteDevices();
    destroyRetiredDevices();
    eventCallback = nullptr;
}

void TestComponent::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    if (writing) {
        // The stream takes a plain set; the devices themselves stay where they are.
        DeviceSet::Ordered plain(devices.begin(), devices.end());
        streamPointerList(s, writing, plain);
    } else {
        // Reading inserts by name; a second device of the same name is dropped by the stream.
        DeviceSet::Ordered plain = devices.release();
        try {
            streamPointerList(s, writing, plain);
        } catch (...) {
            // Gives the set whatever the stream has left in the plain set, so those devices keep
            // an owner when reading fails.
            devices.adopt(std::move(plain));
            throw;
        }
        devices.adopt(std::move(plain));
    }
    // Written and read after the devices; both directions share this order.
    streamText(s, writing, componentName);
}

void TestComponent::onInitialize() {}

void TestComponent::onUninitialize() {}

namespace {

XmlObject parseCommand(const char* commandText) {
    try {
        return XmlObject::fromText(commandText);
    } catch (const std::runtime_error& failure) {
        throw CommandParseError(failure.what());
    }
}

}  // namespace

std::string TestComponent::execute(const char* commandText) {
    XmlObject command = parseCommand(commandText);
    const std::string component = command.getAttribute(TagNames::component);
    std::string reply;
    try {
        if (command.hasTag(TagNames::catalog)) {
            CatalogFlag flag(*this);
            sendDiagEvent(translate("Building Catalog"), "");
            reply = catalog();
        } else if (command.hasTag(TagNames::id)) {
            sendDiagEvent(translate("Device Discovery Started"), "");
            reply = identify();
        } else if (command.hasTag(TagNames::runTest)) {
            reply = runTest(command);
            if (reply.find(TagNames::failed) != std::string::npos) {
                writeFailureLogFile(component);
            }
        } else if (command.hasTag(TagNames::cancelTest)) {
            reply = cancelTest(command);
        } else if (command.hasTag("runDiagnosis")) {
            DeviceUse use(*this);
            reply = runDiagnosis(command);
        } else if (command.hasTag(TagNames::deviceAction)) {
            deviceAction(command);
        } else if (command.hasTag("getDiagVersion")) {
            reply = std::string("<diagVersion>") + kDiagVersion + "</diagVersion>";
        } else if (command.hasTag("diagRunBegin")) {
            if (XmlObject* run = command.queryFirst("diagRun", "")) {
                diagRunBegin(*run);
            }
        } else if (command.hasTag("diagRunEnd")) {
            if (XmlObject* run = command.queryFirst("diagRun", "")) {
                diagRunEnd(*run);
            }
        } else {
            // The tag is echoed into the reply, which must stay XML.
            throw MdaError(ErrorCaption::invalidCommand, xmlCharactersOnly(command.name));
        }
    } catch (const MdaError& error) {
        reply = reportCommandError(error, component);
    }
    return reply;
}

std::string TestComponent::reportCommandError(const MdaError& error, const std::string& component) {
    // The reply is the error's text as a reader of it sees it: a detail before the repair child
    // keeps the blanks written before that child, in the reply and in the event.
    const XmlObject errorDocument = XmlObject::fromText(error.toXmlText());
    const std::string description = errorDocument.getAttribute(TagNames::errorCode) + " - " +
                                    errorDocument.getAttribute(TagNames::key) + ";" +
                                    errorDocument.text();
    if (theComponent != nullptr) {
        // The error reply must still reach the host when the event itself cannot be sent.
        try {
            theComponent->sendDiagEvent(translate("Error"), description);
        } catch (...) {
            debugLog("Error event not sent: %s\n", description.c_str());
        }
    }
    writeFailureLogFile(component);
    return errorDocument.toText();
}

void TestComponent::deviceAction(XmlObject& command) {
    if (Device* device = findDevice(command.getAttribute(TagNames::device))) {
        device->deviceAction(command);
    }
}

void TestComponent::diagRunBegin(XmlObject& /*runElement*/) {}

void TestComponent::diagRunEnd(XmlObject& /*runElement*/) {}

void TestComponent::describeDevices(XmlObject& parent, const DeviceSet& deviceSet) {
    // Each description notifies the host, which may replace the set meanwhile.
    DeviceUse use(*this);
    const std::vector<Device*> described(deviceSet.begin(), deviceSet.end());
    for (Device* device : described) {
        parent.addChild(XmlObject::fromText(device->catalogXml(false)));
    }
}

std::string TestComponent::sendEvent(const std::string& eventText) {
    // Copied first, since the host may register another callback once the lock is released.
    const EventCallback callback = eventCallback;
    if (callback == nullptr) {
        throw MdaError(ErrorCaption::callbackNotRegistered, "");
    }
    char* answer = nullptr;
    {
        // Commands the host sends meanwhile from other threads run now (see CommandLock).
        const HostCall waitingForHost;
        // The block ends right after the call, so the command lock is held again before the answer
        // is used.
        answer = callback(eventText.c_str());
    }
    if (answer == nullptr) {
        return "";
    }
    std::string copy(answer);
    // The host allocates its reply from the shared C heap.
    std::free(answer);
    return copy;
}

void TestComponent::sendDiagEvent(const std::string& caption, const std::string& description) {
    XmlObject event = XmlObject::named("diagEvent");
    event.setAttribute(TagNames::component, componentName);
    event.setAttribute(TagNames::caption, caption);
    event.setAttribute(TagNames::description, description);
    sendEvent(event.toText());
}

std::string TestComponent::configuredName() const {
    return componentName;
}

EventCallback TestComponent::hostCallback() const {
    return eventCallback;
}

std::string TestComponent::deviceNameFor(const std::string& stem) const {
    // While this thread builds the catalog the stem is used unchanged, even if the set already
    // holds that name; otherwise the set picks a free one.
    return catalogBuiltByThisThread() ? stem : devices.firstFreeName(stem);
}

Device* TestComponent::findDevice(const std::string& name) const {
    SearchDevice key(name);
    auto found = devices.find(&key);
    return found == devices.end() ? nullptr : *found;
}

bool TestComponent::catalogBuiltByThisThread() const {
    if (catalogsOfThisThread > 0) {
        return true;
    }
    const std::lock_guard<std::mutex> guard(catalogMutex_);
    return buildingCatalog && catalogCommands_ == 0;
}

void TestComponent::beginCatalog() {
    const std::lock_guard<std::mutex> guard(catalogMutex_);
    ++catalogCommands_;
    buildingCatalog = true;
}

void TestComponent::endCatalog() {
    const std::lock_guard<std::mutex> guard(catalogMutex_);
    if (--catalogCommands_ == 0) {
        buildingCatalog = false;
    }
}

void TestComponent::deleteDevices() {
    const bool inUse = devicesInUse.load() > 0;
    if (inUse) {
        // Reserved while the set still owns the devices: if memory runs out here nothing has
        // moved, and the later insert needs no allocation that could fail and leave them without
        // an owner.
        retiredDevices.reserve(retiredDevices.size() + devices.size());
    }
    DeviceSet doomed;
    {
        const ComponentStateGuard guard(componentStateMutex());
        // Only the swap happens under the state mutex; the destructors run after it is released.
        doomed.swap(devices);
    }
    if (inUse) {
        retiredDevices.insert(retiredDevices.end(), doomed.begin(), doomed.end());
        return;
    }
    for (Device* device : doomed) {
        delete device;
    }
}

void TestComponent::beginDeviceUse() {
    ++devicesInUse;
}

void TestComponent::endDeviceUse() {
    // Uses may be nested or overlap, so only the last one to end destroys the retired devices.
    if (--devicesInUse == 0) {
        destroyRetiredDevices();
    }
}

void TestComponent::destroyRetiredDevices() {
    std::vector<Device*> doomed;
    // Emptied before the first delete, so a call that comes back here from a destructor finds no
    // device to delete twice.
    doomed.swap(retiredDevices);
    for (Device* device : doomed) {
        delete device;
    }
}
