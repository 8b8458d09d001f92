/*
 * Starts a process in at most two attempts and reports each failed one on standard error with its
 * error number and system message.
 */
#include "support/windows/process_start.h"

#include <iostream>

#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

namespace {

// The command line is taken by value because CreateProcessW may write into the buffer; the second
// attempt and the error message thus still have the unchanged text.
bool createProcess(const wchar_t* application, std::wstring commandLine, bool inheritHandles,
                   const wchar_t* directory, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    return CreateProcessW(application, commandLine.data(), nullptr, nullptr,
                          inheritHandles ? TRUE : FALSE, 0, nullptr, directory, &startup,
                          &process) != 0;
}

}  // namespace

bool startProcess(const wchar_t* application, std::wstring commandLine, bool inheritHandles,
                  const wchar_t* directory, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (createProcess(application, commandLine, inheritHandles, directory, startup, process)) {
            return true;
        }
        // Read at once, since the calls that build the message could overwrite the thread's last
        // error.
        const DWORD error = GetLastError();
        std::cerr << "could not start " << utf8FromUtf16(commandLine.c_str(), commandLine.size())
                  << ": error " << error << " (" << systemMessage(error) << ")"
                  << (attempt == 0 ? "; starting it once more\n" : "\n");
    }
    return false;
}
