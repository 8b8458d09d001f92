#pragma once

#include <cstdint>
#include <string>

#include "runtime/export.h"

// The library's C interface (besides the run-environment queries of environment/run_environment.h).
// Hosts that load the library at run time use these declarations for the types of the
// resolved symbols (decltype(&ExecuteXMLCommand)).

using DurizerEventCallback = char* (*)(const char* eventXml);
using DurizerDataRepositoryProvider = void* (*)();

DURIZER_EXPORT void Initialize(const char* configXml);
DURIZER_EXPORT void InitializeTCTranslator(const char* languageCode);  // may be null
DURIZER_EXPORT void Uninitialize(const char* configXml);               // may be null
DURIZER_EXPORT bool IsInitialized(void);
DURIZER_EXPORT char* ExecuteXMLCommand(const char* commandXml);
DURIZER_EXPORT void FreeLastExecuteXMLCommandResult(void);
DURIZER_EXPORT char* SetCallback(DurizerEventCallback callback);  // may be null
DURIZER_EXPORT void FreeLastSetCallbackResult(void);
DURIZER_EXPORT void SetDataRepositoryProvider(DurizerDataRepositoryProvider provider);
DURIZER_EXPORT void CreateTestComponentFailureLogFile(std::string& componentName);
DURIZER_EXPORT void* MdaAlloc(uint64_t size);
DURIZER_EXPORT void MdaFree(void* pointer);
