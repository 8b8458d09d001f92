#include "environment/run_environment.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "platform/environment_variables.h"
#include "platform/registry.h"
#include "runtime/debug_log.h"
#include "xml/xml_object.h"

namespace {

const char* const kConfigFileName = "diagconfig.xml";
const char* const kWinPeKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\WinPe";

enum WinPeState : int32_t { isWinPe = 0, notWinPe = 1, undetermined = 2 };

// The queries are exports, called from any host thread; they read the file under this lock.
std::recursive_mutex configMutex;
XmlObject diagConfig;
bool configLoaded = false;
std::atomic<int32_t> winPeState{undetermined};

// Reads "diagconfig.xml" once; after a malformed file the next query tries again.
XmlObject& config() {
    if (!configLoaded) {
        try {
            diagConfig.loadFile(kConfigFileName, false, false, -1);
            configLoaded = true;
        } catch (const std::exception& failure) {
            debugLog("%s\n", failure.what());
        }
    }
    return diagConfig;
}

bool variableDefined(const char* name) {
    try {
        return processEnvironmentVariable(name).has_value();
    } catch (...) {
        return false;
    }
}

// The queries are called by the host through the exports: nothing may escape them.
template <class Query>
int32_t answer(Query query) noexcept {
    try {
        const std::lock_guard<std::recursive_mutex> guard(configMutex);
        return query() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

int32_t dvmIsVorpel(void) {
    return variableDefined("VORPEL") ? 1 : 0;
}

int32_t dvmIsDiagsCD(void) {
    return variableDefined("KESTRIX_CD") ? 1 : 0;
}

int32_t dvmIsFactory(void) {
    return answer([] { return config().queryFirst("factory", "") != nullptr; });
}

int32_t dvmIsBrisane(void) {
    return answer([] { return config().queryFirst("brisane", "") != nullptr; });
}

// Ignores the factory setting: with a "factory" element and neither variable defined this gives 1,
// although currentEnvironmentName says "factory".
int32_t dvmIsOnline(void) {
    return (dvmIsVorpel() == 0 && dvmIsDiagsCD() == 0) ? 1 : 0;
}

// The order decides when several apply: a "factory" element wins over KESTRIX_CD, and that over
// VORPEL.
std::string currentEnvironmentName() {
    if (dvmIsFactory() == 1) {
        return "factory";
    }
    if (dvmIsDiagsCD() == 1) {
        return "diagscd";
    }
    if (dvmIsVorpel() == 1) {
        return "vorpel";
    }
    return "online";
}

int32_t dvmIsSurveyOnly(void) {
    return answer([] {
        if (config().valueAt("mode/@surveyOnly", "") != "1") {
            return false;
        }
        std::string environment = config().valueAt("mode/@envior", "");
        // Leads to dvmIsFactory, which locks configMutex again on this thread; the mutex has to be
        // recursive for that. With envior "diagscd" the result is 1 only if KESTRIX_CD is defined
        // and there is no "factory" element.
        return environment == currentEnvironmentName();
    });
}

// Does not go through answer, which turns a failure into 0: here a failure, like every value but
// "0", must leave the driver in use.
int32_t dvmUseHealthDriver(void) {
    int32_t useIt = 1;
    try {
        const std::lock_guard<std::recursive_mutex> guard(configMutex);
        useIt = config().valueAt("vm/@healthDriver", "") == "0" ? 0 : 1;
    } catch (...) {
    }
    return useIt;
}

int32_t dvmIsWinPE(void) {
    switch (winPeState.load()) {
        case isWinPe:
            return 1;
        case notWinPe:
            return 0;
        case undetermined: {
            bool found = false;
            try {
                found = registryKeyExists(RegistryRoot::localMachine, kWinPeKey);
            } catch (...) {
            }
            winPeState = found ? isWinPe : notWinPe;
            return found ? 1 : 0;
        }
        default:
            return 0;
    }
}

void resetRunEnvironmentForTesting() {
    const std::lock_guard<std::recursive_mutex> guard(configMutex);
    diagConfig.clear();
    diagConfig.parent = nullptr;
    configLoaded = false;
    winPeState = undetermined;
}
