/*
 * Carries out the functions of host/system.h with POSIX calls: arguments, environment, terminal
 * check, shared libraries and the program's own directory.
 */
#include "host/system.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

std::vector<std::string> programArguments(int argc, char** argv) {
    // Skips the program name; with argc 0 there is none, and the range stays empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void setEnvironmentVariable(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// Nothing to switch: POSIX streams do not tell text from binary.
void useBinaryStandardStreams() {}

bool standardInputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

void* loadSharedLibrary(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, with a reason from dlerror, instead of at
    // its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return handle;
}

void* findLibrarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

std::string programDirectory() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero; the returned length ends the text.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return "";
    }
    std::string program(buffer, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    // The slash is kept, so callers append a file name directly.
    return slash == std::string::npos ? "" : program.substr(0, slash + 1);
}

const char* const kComponentLibraryName = "libdurizer.so";
const char* const kInstalledComponentLibraryName = DURIZER_SONAME;
