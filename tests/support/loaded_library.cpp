/*
 * Sends commands and the callback registration to the library and hands the replies back as
 * strings that belong to the caller. One instance serves the whole process.
 */
#include "support/loaded_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

std::string LoadedLibrary::send(const std::string& commandText) {
    char* reply = executeCommand(commandText.c_str());
    // EXPECT_NE records a failure but goes on, so a null reply must still become an empty string
    // below.
    EXPECT_NE(reply, nullptr) << commandText;
    std::string copy = reply != nullptr ? reply : "";
    freeLastCommandResult();
    return copy;
}

std::string LoadedLibrary::registerCallback(DurizerEventCallback callback) {
    char* reply = setCallback(callback);
    EXPECT_NE(reply, nullptr);
    std::string copy = reply != nullptr ? reply : "";
    freeLastCallbackResult();
    return copy;
}

LoadedLibrary& loadedLibrary() {
    // The static's initializer runs once, on the first call, even when several threads arrive
    // together.
    static LoadedLibrary library = [] {
        LoadedLibrary loaded;
        std::string error;
        if (!loaded.load(DURIZER_LIBRARY_PATH, error)) {
            std::cerr << "cannot use " << DURIZER_LIBRARY_PATH << ": " << error << "\n";
            std::abort();
        }
        return loaded;
    }();
    return library;
}
