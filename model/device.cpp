#include "model/device.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "model/component_link.h"
#include "model/component_state_mutex.h"
#include "model/diagnosis.h"
#include "model/test.h"
#include "persist/ptstream.h"
#include "runtime/debug_log.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

const char* roleText(int32_t role) {
    switch (role) {
        case Interface::kParentRole:
            return TagNames::parent;
        case Interface::kChildRole:
            return TagNames::child;
        case Interface::kSiblingRole:
            return TagNames::sibling;
        default:
            return nullptr;
    }
}

// Appends a clone of each source that clones to a T, handed to `owner`.
template <class T>
void cloneOwned(const std::vector<T*>& sources, std::vector<T*>& clones, Device* owner) {
    for (const T* source : sources) {
        // The unique_ptr owns the clone until the vector has it: a clone that is not a T, or a
        // push_back that throws, destroys it instead of leaking it.
        std::unique_ptr<Persistent> made(source->clone());
        if (auto* clone = dynamic_cast<T*>(made.get())) {
            clones.push_back(clone);
            made.release();
            clone->device = owner;
        }
    }
}

}  // namespace

Device::Device() = default;

Device::Device(const std::string& name, bool numbered) : name(name) {
    if (numbered) {
        applyNamingRule();
    }
}

// deviceClass, propertyEntries and retiredTests are not copied, so a copy starts with them empty.
Device::Device(const Device& other)
    : Persistent(other),
      name(other.name),
      busy(other.busy.load()),
      caption(other.caption),
      description(other.description),
      interfaces(other.interfaces) {
    // The clones belong to this device: they must not refer to the source, which may go. No
    // destructor runs for a copy that fails halfway, so it releases its clones itself.
    try {
        cloneOwned(other.tests, tests, this);
        cloneOwned(other.diagnoses, diagnoses, this);
    } catch (...) {
        destroyOwned();
        throw;
    }
}

void Device::takeOver(Device& fresh) noexcept {
    name.swap(fresh.name);
    busy = fresh.busy.load();
    caption.swap(fresh.caption);
    description.swap(fresh.description);
    deviceClass.swap(fresh.deviceClass);
    tests.swap(fresh.tests);
    interfaces.swap(fresh.interfaces);
    diagnoses.swap(fresh.diagnoses);
    propertyEntries.swap(fresh.propertyEntries);
    // The swapped-in tests still point to `fresh`, which may be destroyed soon. A test that refers
    // to some other device keeps that reference.
    for (Test* test : tests) {
        if (test->device == &fresh) {
            test->device = this;
        }
    }
    for (Diagnosis* diagnosis : diagnoses) {
        if (diagnosis->device == &fresh) {
            diagnosis->device = this;
        }
    }
}

Device::~Device() {
    destroyOwned();
}

void Device::destroyOwned() noexcept {
    for (Test* test : tests) {
        delete test;
    }
    for (Diagnosis* diagnosis : diagnoses) {
        delete diagnosis;
    }
    for (Interface* entry : propertyEntries) {
        delete entry;
    }
    for (Test* test : retiredTests) {
        delete test;
    }
    // Emptied so that no list is left holding deleted pointers.
    tests.clear();
    diagnoses.clear();
    propertyEntries.clear();
    retiredTests.clear();
}

void Device::applyNamingRule() {
    const std::string given = name;
    const size_t last = name.find_last_not_of("0123456789");
    // "Port12" becomes "Port". A name of digits alone has no other character to find (npos) and
    // stays whole, as does a name without trailing digits.
    if (last != std::string::npos && last + 1 < name.size()) {
        name.erase(last + 1);
    }
    if (const ComponentLink* component = linkedComponent()) {
        name = component->deviceNameFor(name);
    }
    if (name != given) {
        debugLog("Device name changed from %s to %s\n", given.c_str(), name.c_str());
    }
}

// Reading and writing share this one sequence, so its order is the stored layout: moving, adding
// or removing a line makes existing data unreadable unless the version is taken into account.
void Device::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamBool(s, writing, busy);
    streamText(s, writing, caption);
    streamText(s, writing, description);
    streamPointerList(s, writing, tests);
    streamValueList(s, writing, interfaces);
    streamPointerList(s, writing, diagnoses);
}

std::string Device::classText() const {
    return deviceClass.empty() ? "device" : deviceClass;
}

// By default both hooks do nothing. catalogXml calls them around describe unless only the catalog
// is wanted.
void Device::beginAccess() {}

void Device::endAccess() {}

void Device::deviceAction(XmlObject& /*command*/) {}

void Device::addTest(Test* test) {
    if (test == nullptr || std::find(tests.begin(), tests.end(), test) != tests.end()) {
        return;
    }
    std::erase(retiredTests, test);  // attached again: owned through tests only
    // Must follow the erase above: a re-attached test whose run has ended would otherwise be
    // deleted here and then used below.
    destroyEndedRetiredTests();
    auto same = std::find_if(tests.begin(), tests.end(),
                             [test](const Test* attached) { return attached->name == test->name; });
    if (same != tests.end()) {
        Test* replaced = *same;
        // A host callback of the replaced test's own run may have led here: it must live on
        // until that run ends.
        const bool running = replaced->isRunning();
        if (running) {
            // Room is made before the test leaves `tests`, so the later push_back cannot fail and
            // leave a running test without an owner.
            retiredTests.reserve(retiredTests.size() + 1);
        }
        {
            // A cancel request from another thread may be looking the test up.
            const ComponentStateGuard guard(componentStateMutex());
            tests.erase(same);
        }
        // By now the test is out of the list, so a lookup under the lock can no longer find it
        // while it is being deleted.
        if (running) {
            retiredTests.push_back(replaced);
        } else {
            delete replaced;
        }
    }
    // Called before the lock is taken, so this code does not hold the mutex during the call, and
    // before the test can be found in the list.
    test->attached();
    const ComponentStateGuard guard(componentStateMutex());
    tests.push_back(test);
}

void Device::destroyEndedRetiredTests() {
    std::erase_if(retiredTests, [](Test* retired) {
        if (retired->isRunning()) {
            return false;
        }
        delete retired;
        return true;
    });
}

Test* Device::findTest(const std::string& testName) const {
    auto found = std::find_if(tests.begin(), tests.end(),
                              [&testName](const Test* test) { return test->name == testName; });
    return found == tests.end() ? nullptr : *found;
}

void Device::addTestDescribed(Test* test, XmlObject& parent) {
    if (test == nullptr) {
        return;
    }
    addTest(test);
    parent.addChild(XmlObject::fromText(test->describe()));
}

void Device::addDiagnosis(Diagnosis* diagnosis) {
    if (diagnosis == nullptr ||
        std::find(diagnoses.begin(), diagnoses.end(), diagnosis) != diagnoses.end()) {
        return;
    }
    auto same = std::find_if(
        diagnoses.begin(), diagnoses.end(),
        [diagnosis](const Diagnosis* attached) { return attached->name == diagnosis->name; });
    if (same != diagnoses.end()) {
        // Unlike a test, a replaced diagnosis is deleted at once, with no retired list to keep it,
        // so pointers to it end here.
        Diagnosis* replaced = *same;
        diagnoses.erase(same);
        delete replaced;
    }
    diagnoses.push_back(diagnosis);
}

Diagnosis* Device::findDiagnosis(const std::string& diagnosisName) const {
    auto found = std::find_if(
        diagnoses.begin(), diagnoses.end(),
        [&diagnosisName](const Diagnosis* diagnosis) { return diagnosis->name == diagnosisName; });
    return found == diagnoses.end() ? nullptr : *found;
}

void Device::addInterface(const std::string& interfaceName, const std::string& interfaceCaption,
                          const std::string& interfaceDescription, int32_t role) {
    interfaces.emplace_back(interfaceName, interfaceCaption, interfaceDescription, role);
}

void Device::addPropertyEntry(Interface* entry) {
    if (entry != nullptr) {
        propertyEntries.push_back(entry);
    }
}

void Device::addInterfaceElements(XmlObject& deviceElement) const {
    for (const Interface& connection : interfaces) {
        XmlObject child = XmlObject::named(TagNames::interface);
        child.setAttribute(TagNames::name, connection.name);
        child.setAttribute(TagNames::caption, connection.caption);
        child.setAttribute(TagNames::description, connection.description);
        if (const char* role = roleText(connection.role)) {
            child.setAttribute(TagNames::role, role);
        }
        deviceElement.addChild(std::move(child));
    }
}

std::string Device::catalogXml(bool catalogOnly) {
    XmlObject element = XmlObject::named(TagNames::device);
    element.setAttribute(TagNames::name, name);
    element.setAttribute(TagNames::class_, classText());
    element.setAttribute(TagNames::caption, caption);
    element.setAttribute(TagNames::description, description);
    try {
        if (!catalogOnly) {
            beginAccess();
        }
        describe(element, catalogOnly);
        for (const Interface* entry : propertyEntries) {
            element.addProperty(entry->name, entry->caption, entry->description, 0);
        }
        addInterfaceElements(element);
        std::string text = caption.empty() ? name : caption;
        if (!description.empty() && text.find(description) == std::string::npos) {
            text += " - " + description;
        }
        // Set only once the notification went out: an element that carries the error of a
        // failed notification has no diagnosable attribute.
        notifyOutput(translate("Device Discovered"), text);
        element.setAttribute(TagNames::diagnosable, diagnoses.empty() ? "0" : "1");
        if (!catalogOnly) {
            endAccess();
        }
    } catch (MdaError& error) {
        error.applyErrorMap(classText(), "ID");
        element.addChild(error.toXml());
    }
    return element.toText();
}

void Device::cancelTest(XmlObject& command) {
    const std::string testName = command.getAttribute(TagNames::test);
    Test* test = findTest(testName);
    if (test == nullptr) {
        throw MdaError(ErrorCaption::kTestNotFound, testName);
    }
    test->cancelRequested = true;
}

void Device::notifyOutput(const std::string& outputCaption, const std::string& text) {
    if (ComponentLink* component = linkedComponent()) {
        component->sendDiagEvent(outputCaption, text);
    }
}

MdaError internalErrorFor(const Device* device, const std::string& name, const std::string& what) {
    std::string detail;
    if (device != nullptr) {
        detail = device->name + ", ";
    }
    detail += name + ", " + what;
    MdaError error(ErrorCaption::kInternalError, detail);
    error.applyFrontEndErrorMap();
    return error;
}
