/*
 * Implements the host's operating-system services on Win32 and the C runtime. Arguments and paths
 * are UTF-8 on the caller's side and are converted to or from UTF-16 at the wide API calls.
 * Failures come back as an empty result or a null pointer, and only loading a library also gives a
 * reason.
 */
#include "host/system.h"

#include "platform/windows/windows_api.h"

#include <fcntl.h>
#include <io.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

std::vector<std::string> programArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    // Element 0 is the program's name, so the arguments start at 1.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromUtf16(wide[i], wcslen(wide[i])));
    }
    // CommandLineToArgvW puts the pointers and the strings in one block, so a single LocalFree
    // releases it all, after the last copy is made.
    LocalFree(wide);
    return arguments;
}

void setEnvironmentVariable(const char* name, const char* value) {
    // The C runtime's table for this program's own getenv, the process's environment for the
    // library and for child processes. The table cannot hold an empty value (setting one removes
    // the variable), the process's environment can.
    _putenv_s(name, value != nullptr ? value : "");
    // This has to come second: _putenv_s with an empty value also removes the variable from the
    // process's environment, and this call puts it back there, empty.
    if (value != nullptr && *value == '\0') {
        SetEnvironmentVariableA(name, "");
    }
}

void useBinaryStandardStreams() {
    // Text still buffered is written out before the mode changes, so that it gets the translation
    // in force when it was printed.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool standardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

void* loadSharedLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryW(utf16FromUtf8(path).c_str());
    if (module == nullptr) {
        error = "cannot load " + path + ": " + systemMessage(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

void* findLibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string programDirectory() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A path that does not fit is cut off and reported with the full buffer size as its length, so
    // MAX_PATH counts as unknown, like 0.
    if (length == 0 || length >= MAX_PATH) {
        return "";
    }
    const std::string program = utf8FromUtf16(buffer, length);
    const size_t separator = program.find_last_of("\\/");
    return separator == std::string::npos ? "" : program.substr(0, separator + 1);
}

const char* const kComponentLibraryName = "durizer.dll";
const char* const kInstalledComponentLibraryName = "durizer.dll";
