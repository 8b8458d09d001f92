/*
 * Loads the component library on first use, finds its exports by name and gives the tests one
 * shared table of function pointers. Replies pass through wrappers that copy the text before
 * releasing the library's buffer. Events collect in a process-wide list, which is why tests run
 * their bodies in child processes. The file helpers work on paths relative to the child's own
 * directory, and standard error can be diverted to a file there for a while.
 */
#include "library_host.h"

#include <unistd.h>  // dup and dup2 (also in mingw-w64's C runtime)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/system.h"
#include "support/child_process.h"

namespace {

// F is deduced from the field passed in, so the cast always matches that field's declared type. A
// missing export aborts the process, because a test could only go on to call a null pointer.
template <class F>
void resolve(void* handle, const char* name, F& function) {
    void* symbol = findLibrarySymbol(handle, name);
    if (symbol == nullptr) {
        std::cerr << "missing export " << name << "\n";
        std::abort();
    }
    function = reinterpret_cast<F>(symbol);
}

Library load() {
    std::string error;
    void* handle = loadSharedLibrary(DURIZER_LIBRARY_PATH, error);
    if (handle == nullptr) {
        std::cerr << "cannot load " << DURIZER_LIBRARY_PATH << ": " << error << "\n";
        std::abort();
    }
    Library lib{};
    resolve(handle, "Initialize", lib.initialize);
    resolve(handle, "InitializeTCTranslator", lib.initializeTranslator);
    resolve(handle, "Uninitialize", lib.uninitialize);
    resolve(handle, "IsInitialized", lib.isInitialized);
    resolve(handle, "ExecuteXMLCommand", lib.execute);
    resolve(handle, "FreeLastExecuteXMLCommandResult", lib.freeLastCommandResult);
    resolve(handle, "SetCallback", lib.setCallback);
    resolve(handle, "FreeLastSetCallbackResult", lib.freeLastCallbackResult);
    resolve(handle, "SetDataRepositoryProvider", lib.setDataRepositoryProvider);
    resolve(handle, "CreateTestComponentFailureLogFile", lib.createFailureLogFile);
    resolve(handle, "MdaAlloc", lib.alloc);
    resolve(handle, "MdaFree", lib.free);
    resolve(handle, "dvmIsOnline", lib.isOnline);
    return lib;
}

}  // namespace

// EXPECT and not ASSERT, as the function returns a value; a null reply is recorded as a failure
// and read as empty text. The copy must come before the release.
std::string Library::command(const std::string& text) {
    char* reply = execute(text.c_str());
    EXPECT_NE(reply, nullptr) << text;
    std::string copy = reply != nullptr ? reply : "";
    freeLastCommandResult();
    return copy;
}

std::string Library::registerCallback(DurizerEventCallback callback) {
    char* reply = setCallback(callback);
    EXPECT_NE(reply, nullptr);
    std::string copy = reply != nullptr ? reply : "";
    freeLastCallbackResult();
    return copy;
}

Library& library() {
    // Initialised on the first call and not at program start, so a process that does not call this
    // never loads the library.
    static Library lib = load();
    return lib;
}

void inFreshProcess(const std::function<void()>& body) {
    runInFreshProcess(body, "durizer-exports-");
}

std::vector<std::string> recordedEvents;

char* recordEvent(const char* eventText) {
    recordedEvents.emplace_back(eventText != nullptr ? eventText : "");
    return nullptr;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool hostFileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::vector<std::string> directoryEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Flushes first, so that text already buffered goes to the old target. The duplicate in saved
// keeps that target open while descriptor 2 points to the file; closing the stream drops only the
// extra descriptor. The file shows up in directoryEntries while the capture lives.
StderrCapture::StderrCapture() : path("stderr-capture.txt") {
    std::fflush(stderr);
    saved = dup(2);
    std::FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), 2);
    std::fclose(file);
}

// Flushes while descriptor 2 still points to the file, then puts the old target back before the
// file is removed.
StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::remove(path.c_str());
}

std::string StderrCapture::text() const {
    // Without the flush, text still in the C buffer would be missing from the file.
    std::fflush(stderr);
    return readFile(path);
}
