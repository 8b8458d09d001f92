// The library's C interface. Nothing may cross it as an exception: every entry point catches
// everything, and ExecuteXMLCommand always answers.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "environment/failure_log_file.h"
#include "frame/entry_points.h"
#include "frame/lifecycle.h"
#include "frame/result_buffers.h"
#include "model/test_component.h"
#include "runtime/debug_log.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

// Kept for the host's data repository; this component never calls it.
DurizerDataRepositoryProvider dataRepositoryProvider = nullptr;

void logFailure(const char* entryPoint, const char* what) {
    debugLog("%s: %s\n", entryPoint, what);
}

// ExecuteXMLCommand calls in progress (a host callback may send commands of its own).
std::atomic<int32_t> executeDepth{0};

class ExecuteInProgress {
  public:
    ExecuteInProgress() { ++executeDepth; }
    ~ExecuteInProgress() { --executeDepth; }
    ExecuteInProgress(const ExecuteInProgress&) = delete;
    ExecuteInProgress& operator=(const ExecuteInProgress&) = delete;
};

// Creating or destroying the component under a running command would pull it away from under
// that command: a host doing so from its callback misuses the interface, and nothing happens.
bool refusedWhileExecuting(const char* entryPoint) {
    if (executeDepth.load() == 0) {
        return false;
    }
    debugLog("%s refused: a command is being executed\n", entryPoint);
    return true;
}

std::string setCallbackReply() {
    XmlObject reply;
    reply.name = TagNames::diagOutput;
    reply.setAttribute(TagNames::type, TagNames::setCallback);
    reply.setAttribute(TagNames::status, translate("Success"));
    return reply.toText();
}

}  // namespace

DURIZER_EXPORT void Initialize(const char* configXml) {
    try {
        if (refusedWhileExecuting("Initialize")) {
            return;
        }
        initializeComponent(configXml);
    } catch (const std::exception& e) {
        logFailure("Initialize", e.what());
    } catch (const MdaWarning& e) {
        logFailure("Initialize", e.caption.c_str());
    } catch (...) {
        logFailure("Initialize", "unknown failure");
    }
}

DURIZER_EXPORT void InitializeTCTranslator(const char* languageCode) {
    if (languageCode == nullptr) {
        return;
    }
    try {
        startTranslator(languageCode);
    } catch (...) {
        logFailure("InitializeTCTranslator", "the translator could not start");
        return;
    }
    // One damaged domain must not keep the others from loading.
    for (const char* domain : {"sdl", "vmlhw", "vmosi"}) {
        try {
            loadTexts(domain);
        } catch (const std::exception& e) {
            logFailure(domain, e.what());
        } catch (...) {
            logFailure(domain, "unknown failure");
        }
    }
}

DURIZER_EXPORT void Uninitialize(const char* configXml) {
    try {
        if (refusedWhileExecuting("Uninitialize")) {
            return;
        }
        uninitializeComponent(configXml);
    } catch (const std::exception& e) {
        logFailure("Uninitialize", e.what());
    } catch (const MdaWarning& e) {
        logFailure("Uninitialize", e.caption.c_str());
    } catch (...) {
        logFailure("Uninitialize", "unknown failure");
    }
}

DURIZER_EXPORT bool IsInitialized(void) {
    return theComponent != nullptr;
}

DURIZER_EXPORT char* ExecuteXMLCommand(const char* commandXml) {
    const char* text = commandXml != nullptr ? commandXml : "";
    std::string reply;
    // Also over the error path: it sends the "Error" event through the component.
    const ExecuteInProgress inProgress;
    try {
        if (theComponent == nullptr) {
            reply = notInitializedReply();
        } else {
            reply = theComponent->execute(text);
        }
    } catch (const MdaError& e) {
        reply = commandFailureReply(text, &e, "");
    } catch (const std::exception& e) {
        reply = commandFailureReply(text, nullptr, e.what());
    } catch (...) {
        reply = commandFailureReply(text, nullptr, "");
    }
    return commandResults().append(reply);
}

DURIZER_EXPORT void FreeLastExecuteXMLCommandResult(void) {
    commandResults().releaseLast();
}

DURIZER_EXPORT char* SetCallback(DurizerEventCallback callback) {
    std::string reply;
    try {
        if (theComponent == nullptr) {
            reply = notInitializedReply();
        } else {
            theComponent->eventCallback = callback;
            reply = setCallbackReply();
        }
    } catch (const std::exception& e) {
        logFailure("SetCallback", e.what());
    } catch (...) {
        logFailure("SetCallback", "unknown failure");
    }
    return callbackResults().append(reply);
}

DURIZER_EXPORT void FreeLastSetCallbackResult(void) {
    callbackResults().releaseLast();
}

DURIZER_EXPORT void SetDataRepositoryProvider(DurizerDataRepositoryProvider provider) {
    dataRepositoryProvider = provider;
}

DURIZER_EXPORT void CreateTestComponentFailureLogFile(std::string& componentName) {
    writeFailureLogFile(componentName);
}

DURIZER_EXPORT void* MdaAlloc(uint64_t size) {
    return std::malloc(static_cast<size_t>(size));
}

DURIZER_EXPORT void MdaFree(void* pointer) {
    std::free(pointer);
}
