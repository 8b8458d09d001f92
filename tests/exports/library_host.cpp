/*
 * Runs test bodies in child processes, records callback events, lists directories and captures
 * standard error for the export tests. The recorder and the capture work on process-wide state, a
 * global vector and descriptor 2. A capture's file lies in the current directory, so
 * directoryEntries() lists it while the capture lives.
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

void inFreshProcess(const std::function<void()>& body) {
    runInFreshProcess(body, "durizer-exports-");
}

std::vector<std::string> recordedEvents;

char* recordEvent(const char* eventText) {
    recordedEvents.emplace_back(eventText != nullptr ? eventText : "");
    return nullptr;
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

StderrCapture::StderrCapture() : path("stderr-capture.txt") {
    std::fflush(stderr);
    saved = dup(2);
    std::FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), 2);
    // Descriptor 2 is a duplicate by now, so closing the stream leaves the redirection in place.
    std::fclose(file);
}

StderrCapture::~StderrCapture() {
    // Text still buffered must reach the file before descriptor 2 points back at the saved target.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::remove(path.c_str());
}

std::string StderrCapture::text() const {
    std::fflush(stderr);
    return readFile(path);
}
