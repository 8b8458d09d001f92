#pragma once

#include "platform/windows/windows_api.h"

#include <string>

// CreateProcessW for the tests. Wine now and then refuses one start of many thousands (error
// 1359, "Internal error"): a failed start is tried once more, and standard error says why.
// Null `application` takes the program from the command line; null `directory` keeps this
// process's.
bool startProcess(const wchar_t* application, std::wstring commandLine, bool inheritHandles,
                  const wchar_t* directory, STARTUPINFOW& startup, PROCESS_INFORMATION& process);
