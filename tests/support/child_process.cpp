#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "support/temporary_directory.h"

void runBodyAndExit(const std::function<void()>& body, const std::string& prefix) {
    const std::filesystem::path directory = makeUniqueTempDir(prefix);
    std::error_code error;
    std::filesystem::current_path(directory, error);
    if (error) {
        std::_Exit(3);
    }
    try {
        body();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "unknown exception";
    }
    const bool failed = ::testing::Test::HasFailure();
    // Out of the directory first: Windows removes no directory that is still in use.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
    std::filesystem::remove_all(directory, error);
    std::cout.flush();
    std::fflush(nullptr);
    // exit, not _exit: the sanitizers' leak check runs at exit.
    std::exit(failed ? 1 : 0);
}
