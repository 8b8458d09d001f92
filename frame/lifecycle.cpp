#include "frame/lifecycle.h"

#include <exception>
#include <stdexcept>

#include "component/component.h"
#include "environment/failure_log_file.h"
#include "frame/unread_state_files.h"
#include "model/component_state_mutex.h"
#include "mouse/fault_check_plan.h"
#include "mouse/mouse_test_component.h"
#include "persist/state_file.h"
#include "runtime/debug_log.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_characters.h"
#include "xml/xml_object.h"

namespace {

// Attributes of the configuration given to Initialize and Uninitialize.
constexpr const char* kStateFileAttribute = "persistentFilename";
constexpr const char* kDebugAttribute = "debugEnabled";
// "1": the pointer test's description lists its fault checks as parameters.
constexpr const char* kFaultChecksAttribute = "faultChecks";

// State files that are there but could not be read at an Initialize: no component may replace
// them, whatever has become of their permissions meanwhile.
UnreadStateFiles unreadStateFiles;

// The component saved in the state file, or null when the file does not give one. A damaged
// file has been moved aside by then, so that the next save does not overwrite the only copy.
TestComponent* restoreComponent(const std::string& stateFile) {
    StateFileResult read = readStateFile(stateFile, "MouseTestComponent");
    if (read.status == StateFileStatus::unreadable) {
        unreadStateFiles.remember(stateFile);
        debugLog("State file %s cannot be read, starting fresh and leaving it as it is: %s\n",
                 stateFile.c_str(), read.reason.c_str());
        return nullptr;
    }
    if (read.status == StateFileStatus::damaged) {
        debugLog("State file %s not restored, starting fresh: %s%s%s\n", stateFile.c_str(),
                 read.reason.c_str(), read.movedTo.empty() ? "" : "; kept as ",
                 read.movedTo.c_str());
        return nullptr;
    }
    if (read.status != StateFileStatus::loaded) {
        return nullptr;
    }
    unreadStateFiles.forget(stateFile);
    auto* component = dynamic_cast<TestComponent*>(read.root.get());
    if (component != nullptr) {
        read.root.release();
    }
    return component;
}

void saveComponent(const std::string& stateFile) {
    if (unreadStateFiles.holdsBack(stateFile)) {
        debugLog("State file %s not saved: it could not be read at Initialize\n",
                 stateFile.c_str());
        return;
    }
    std::string reason;
    if (!writeStateFile(stateFile, *theComponent, &reason)) {
        debugLog("State file %s not saved: %s\n", stateFile.c_str(), reason.c_str());
    }
}

void destroyComponent() {
    TestComponent* component = theComponent;
    // Null first: nothing reached from the destructor may send events to a dying component.
    {
        const ComponentStateGuard guard(componentStateMutex());
        theComponent = nullptr;
    }
    delete component;
}

}  // namespace

void initializeComponent(const char* configXml) {
    // A failing teardown of the old component must not keep the new one from starting.
    try {
        uninitializeComponent(nullptr);
    } catch (const std::exception& e) {
        debugLog("Initialize: previous component: %s\n", e.what());
    } catch (...) {
        debugLog("Initialize: previous component failed to stop\n");
    }

    const XmlObject config = XmlObject::fromText(configXml != nullptr ? configXml : "");
    // Before the restore, so that the reason for a damaged state file reaches the log.
    if (config.getAttribute(kDebugAttribute) == "1") {
        setDebugEnabled(true);
    }
    const std::string stateFile = config.getAttribute(kStateFileAttribute);
    TestComponent* component = nullptr;
    if (!stateFile.empty()) {
        component = restoreComponent(stateFile);
    }
    if (component == nullptr) {
        component = new MouseTestComponent;
    }
    // The dictionaries load under the guard too: a cancel request may translate meanwhile.
    const ComponentStateGuard guard(componentStateMutex());
    theComponent = component;
    theComponent->componentName = config.getAttribute(TagNames::component);
    setFaultChecksListed(config.getAttribute(kFaultChecksAttribute) == "1");
    theComponent->onInitialize();
}

void uninitializeComponent(const char* configXml) {
    if (theComponent == nullptr) {
        return;
    }
    // Whatever happens while saving or in onUninitialize, the component goes away.
    try {
        if (configXml != nullptr) {
            const XmlObject config{std::string(configXml)};
            const std::string stateFile = config.getAttribute(kStateFileAttribute);
            if (!stateFile.empty()) {
                saveComponent(stateFile);
            }
        }
    } catch (const std::exception& e) {
        debugLog("Uninitialize: state not saved: %s\n", e.what());
    } catch (...) {
        debugLog("Uninitialize: state not saved\n");
    }
    try {
        theComponent->onUninitialize();
    } catch (...) {
        destroyComponent();
        throw;
    }
    destroyComponent();
}

std::string notInitializedReply() {
    return MdaError(ErrorCaption::kUninitialized, "", "").toXmlText();
}

std::string unparsableCommandReply(const std::string& parseFailure) {
    try {
        // The parser's message quotes the command text, which may hold what XML cannot carry.
        MdaError error(ErrorCaption::kInvalidCommand, xmlCharactersOnly(parseFailure), "");
        error.applyFrontEndErrorMap();
        return TestComponent::reportCommandError(error, "");
    } catch (...) {
        return std::string();
    }
}

std::string commandFailureReply(const char* commandText, const MdaError* escaped,
                                const std::string& what) {
    try {
        std::string component;
        try {
            const XmlObject command{std::string(commandText != nullptr ? commandText : "")};
            component = command.getAttribute(TagNames::component);
        } catch (const std::exception&) {
            // Parsed once already by the dispatcher; the component stays unnamed.
        }
        if (escaped != nullptr) {
            return TestComponent::reportCommandError(*escaped, component);
        }
        MdaError error(ErrorCaption::kInternalError, what, "");
        error.applyFrontEndErrorMap();
        return TestComponent::reportCommandError(error, component);
    } catch (...) {
        return std::string();
    }
}
