// The library's C interface. Nothing may cross it as an exception: every entry point catches
// everything, and ExecuteXMLCommand always answers.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "component/command_lock.h"
#include "component/component.h"
#include "environment/failure_log_file.h"
#include "frame/entry_points.h"
#include "frame/lifecycle.h"
#include "frame/result_buffers.h"
#include "model/component_state_mutex.h"
#include "runtime/debug_log.h"
#include "runtime/text_compare.h"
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

// Initialize and Uninitialize create and destroy the component: they wait until no command is
// in progress on any thread. Called from inside a command (from the host's callback) they would
// pull the component away from under it: a misuse of the interface, and nothing happens.
class LifecycleHold {
  public:
    explicit LifecycleHold(const char* entryPoint) : refused_(CommandLock::insideCommand()) {
        if (refused_) {
            debugLog("%s refused: a command is being executed\n", entryPoint);
        } else {
            commandLock().lockWhenIdle();
        }
    }
    ~LifecycleHold() {
        if (!refused_) {
            commandLock().unlock();
        }
    }
    LifecycleHold(const LifecycleHold&) = delete;
    LifecycleHold& operator=(const LifecycleHold&) = delete;

    bool refused() const { return refused_; }

  private:
    bool refused_;
};

// The command lock held (taken already, or taken here) for one command of this thread.
class CommandHold {
  public:
    explicit CommandHold(bool locked) {
        if (!locked) {
            commandLock().lock();
        }
        commandLock().beginCommand();
    }
    ~CommandHold() {
        commandLock().endCommand();
        commandLock().unlock();
    }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;
};

class LockHold {
  public:
    LockHold() { commandLock().lock(); }
    ~LockHold() { commandLock().unlock(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
};

std::string setCallbackReply() {
    XmlObject reply = XmlObject::named(TagNames::diagOutput);
    reply.setAttribute(TagNames::type, TagNames::setCallback);
    reply.setAttribute(TagNames::status, translate("Success"));
    return reply.toText();
}

void startAndLoadTranslator(const char* languageCode) {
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

// Whether the text's root tag is cancelTest, judged from its first tag only (a comment or an
// instruction in front makes it wait its turn like any command).
bool looksLikeCancel(const char* text) {
    const char* tag = text;
    while (*tag != '\0' && isBlank(*tag)) {
        ++tag;
    }
    const size_t length = std::strlen(TagNames::cancelTest);
    if (*tag != '<' || compareNoCase(tag + 1, TagNames::cancelTest, length) != 0) {
        return false;
    }
    const char after = tag[1 + length];
    return isBlank(after) || after == '/' || after == '>';
}

// A cancelTest while another thread runs a command (a test, typically): answered at once,
// without waiting for that command. Nothing when the text is no cancel request or when the
// cancel fails (the test does not exist): then it waits its turn, and the dispatcher answers.
// A text that does not parse leaves its parse failure for the reply.
std::optional<std::string> cancelWithoutWaiting(const char* text,
                                                std::optional<CommandParseError>& parseFailure) {
    if (!looksLikeCancel(text)) {
        return std::nullopt;
    }
    std::optional<XmlObject> command;
    try {
        command.emplace(XmlObject::fromText(text));
    } catch (const std::runtime_error& e) {
        parseFailure.emplace(e.what());  // the parser's failure
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    if (!command->hasTag(TagNames::cancelTest)) {
        return std::nullopt;
    }
    const ComponentStateGuard guard(componentStateMutex());
    if (theComponent == nullptr) {
        return std::nullopt;
    }
    try {
        return theComponent->cancelTest(*command);
    } catch (...) {
        return std::nullopt;
    }
}

std::string executeHeld(const char* text) {
    if (theComponent == nullptr) {
        return notInitializedReply();
    }
    try {
        return theComponent->execute(text);
    } catch (const CommandParseError& e) {
        return unparsableCommandReply(e.what());
    } catch (const MdaError& e) {
        return commandFailureReply(text, &e, "");
    } catch (const std::exception& e) {
        return commandFailureReply(text, nullptr, e.what());
    } catch (...) {
        return commandFailureReply(text, nullptr, "");
    }
}

// One command: in turn with the commands of other threads, except a cancel request for a run in
// progress.
std::string answerCommand(const char* text) {
    const bool locked = commandLock().tryLock();
    std::optional<CommandParseError> parseFailure;
    if (!locked) {
        if (std::optional<std::string> reply = cancelWithoutWaiting(text, parseFailure)) {
            return *reply;
        }
    }
    const CommandHold hold(locked);
    if (parseFailure.has_value()) {
        return theComponent == nullptr ? notInitializedReply()
                                       : unparsableCommandReply(parseFailure->what());
    }
    return executeHeld(text);
}

}  // namespace

DURIZER_EXPORT void Initialize(const char* configXml) {
    try {
        const LifecycleHold hold("Initialize");
        if (hold.refused()) {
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
        const LockHold hold;
        const ComponentStateGuard tables(componentStateMutex());
        startAndLoadTranslator(languageCode);
    } catch (...) {
        logFailure("InitializeTCTranslator", "unknown failure");
    }
}

DURIZER_EXPORT void Uninitialize(const char* configXml) {
    try {
        const LifecycleHold hold("Uninitialize");
        if (hold.refused()) {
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
    try {
        const ComponentStateGuard guard(componentStateMutex());
        return theComponent != nullptr;
    } catch (...) {
        return false;
    }
}

DURIZER_EXPORT char* ExecuteXMLCommand(const char* commandXml) {
    const char* text = commandXml != nullptr ? commandXml : "";
    std::string reply;
    try {
        reply = answerCommand(text);
    } catch (...) {
        logFailure("ExecuteXMLCommand", "no reply could be built");
    }
    return commandResults().append(reply);
}

DURIZER_EXPORT void FreeLastExecuteXMLCommandResult(void) {
    commandResults().releaseLast();
}

DURIZER_EXPORT char* SetCallback(DurizerEventCallback callback) {
    std::string reply;
    try {
        const LockHold hold;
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
