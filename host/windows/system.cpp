#include "host/system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

void setEnvironmentVariable(const char* name, const char* value) {
    // The C runtime's table for this program's own getenv, the process's environment for the
    // library and for child processes. The table cannot hold an empty value (setting one removes
    // the variable), the process's environment can.
    _putenv_s(name, value != nullptr ? value : "");
    if (value != nullptr && *value == '\0') {
        SetEnvironmentVariableA(name, "");
    }
}

void useBinaryStandardStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool standardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

void* loadSharedLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    }
    return reinterpret_cast<void*>(module);
}

void* findLibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string programDirectory() {
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return "";
    }
    std::string program(buffer, length);
    const size_t separator = program.find_last_of("\\/");
    return separator == std::string::npos ? "" : program.substr(0, separator + 1);
}

const char* const kComponentLibraryName = "durizer.dll";
const char* const kInstalledComponentLibraryName = "durizer.dll";
