#include "host/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

template <class F>
bool resolve(void* handle, const char* name, F& function, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string("missing export ") + name;
        return false;
    }
    function = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

bool DurizerLibrary::load(const std::string& path, std::string& error) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
        return false;
    }
    bool ok = resolve(handle, "Initialize", initialize, error) &&
              resolve(handle, "InitializeTCTranslator", initializeTranslator, error) &&
              resolve(handle, "Uninitialize", uninitialize, error) &&
              resolve(handle, "IsInitialized", isInitialized, error) &&
              resolve(handle, "ExecuteXMLCommand", executeCommand, error) &&
              resolve(handle, "FreeLastExecuteXMLCommandResult", freeLastCommandResult, error) &&
              resolve(handle, "SetCallback", setCallback, error) &&
              resolve(handle, "FreeLastSetCallbackResult", freeLastCallbackResult, error) &&
              resolve(handle, "SetDataRepositoryProvider", setDataRepositoryProvider, error) &&
              resolve(handle, "CreateTestComponentFailureLogFile", createFailureLogFile, error) &&
              resolve(handle, "MdaAlloc", alloc, error) && resolve(handle, "MdaFree", free, error);
    for (EnvironmentQuery& entry : environment) {
        ok = ok && resolve(handle, entry.name, entry.query, error);
    }
    return ok;
}

int32_t DurizerLibrary::environmentAnswer(const char* name) const {
    for (const EnvironmentQuery& entry : environment) {
        if (std::strcmp(entry.name, name) == 0 && entry.query != nullptr) {
            return entry.query();
        }
    }
    return -1;
}

std::string defaultLibraryPath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) {
        std::string program(buffer, static_cast<size_t>(length));
        const size_t slash = program.rfind('/');
        const std::string beside =
            program.substr(0, slash == std::string::npos ? 0 : slash + 1) + "libdurizer.so";
        if (access(beside.c_str(), F_OK) == 0) {
            return beside;
        }
    }
    // Installed: the loader finds the library by its soname, as diagnostics hosts load it.
    return DURIZER_SONAME;
}
