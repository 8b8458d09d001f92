/*
 * Opens the component library at run time and fills the function pointers of DurizerLibrary from
 * its exports. load opens the file first and then looks up each name; the pointers are ready for
 * use only once it has returned true. defaultLibraryPath gives the path to load when the user
 * names none.
 */
#include "host/library.h"

#include <cstring>
#include <filesystem>

#include "host/system.h"
#include "platform/utf8_path.h"

namespace {

// F is deduced from the pointer passed in, so the symbol is cast to the type that DurizerLibrary
// declares; that declaration has to match the export. `error` is written only on failure.
template <class F>
bool resolve(void* handle, const char* name, F& function, std::string& error) {
    void* symbol = findLibrarySymbol(handle, name);
    if (symbol == nullptr) {
        error = std::string("missing export ") + name;
        return false;
    }
    function = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

bool DurizerLibrary::load(const std::string& path, std::string& error) {
    handle = loadSharedLibrary(path, error);
    if (handle == nullptr) {
        return false;
    }
    // && stops at the first missing export, so `error` names that one; the loop below tests ok
    // first for the same reason.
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
        // The queries are null until load fills them, so asking earlier gives -1, just like an
        // unknown name.
        if (std::strcmp(entry.name, name) == 0 && entry.query != nullptr) {
            return entry.query();
        }
    }
    return -1;
}

std::string defaultLibraryPath() {
    const std::string directory = programDirectory();
    const std::string beside = directory + kComponentLibraryName;
    std::error_code error;
    // Without a directory, `beside` would be a bare name and would be looked up in the current
    // directory.
    if (!directory.empty() && std::filesystem::exists(utf8Path(beside), error)) {
        return beside;
    }
    // Installed: the loader finds the library by its installed name, as diagnostics hosts
    // load it.
    return kInstalledComponentLibraryName;
}
