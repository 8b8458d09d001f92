#pragma once

#include <cstdint>
#include <string>

#include "frame/entry_points.h"

// The component library as a diagnostics host sees it: loaded at run time, every export
// resolved by name.
struct DurizerLibrary {
    decltype(&Initialize) initialize = nullptr;
    decltype(&InitializeTCTranslator) initializeTranslator = nullptr;
    decltype(&Uninitialize) uninitialize = nullptr;
    decltype(&IsInitialized) isInitialized = nullptr;
    decltype(&ExecuteXMLCommand) executeCommand = nullptr;
    decltype(&FreeLastExecuteXMLCommandResult) freeLastCommandResult = nullptr;
    decltype(&SetCallback) setCallback = nullptr;
    decltype(&FreeLastSetCallbackResult) freeLastCallbackResult = nullptr;
    decltype(&SetDataRepositoryProvider) setDataRepositoryProvider = nullptr;
    decltype(&CreateTestComponentFailureLogFile) createFailureLogFile = nullptr;
    decltype(&MdaAlloc) alloc = nullptr;
    decltype(&MdaFree) free = nullptr;

    using Query = int32_t (*)();
    struct EnvironmentQuery {
        const char* name;
        Query query;
    };
    EnvironmentQuery environment[8] = {
        {"dvmIsVorpel", nullptr},        {"dvmIsDiagsCD", nullptr}, {"dvmIsFactory", nullptr},
        {"dvmIsBrisane", nullptr},       {"dvmIsOnline", nullptr},  {"dvmIsSurveyOnly", nullptr},
        {"dvmUseHealthDriver", nullptr}, {"dvmIsWinPE", nullptr},
    };

    // Loads the library and resolves every export; false with `error` set when the file cannot
    // be loaded or an export is missing.
    bool load(const std::string& path, std::string& error);
    // The answer of one environment query by its export name (-1 when unknown).
    int32_t environmentAnswer(const char* name) const;

    void* handle = nullptr;
};

// The component library (libdurizer.so, durizer.dll) in the directory of the running program.
std::string defaultLibraryPath();
