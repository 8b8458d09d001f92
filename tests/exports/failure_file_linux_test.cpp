// The failure version file where a full disk cuts it short, made with the process's file size
// limit, which only Linux has.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure_file_environment.h"
#include "library_host.h"
#include "support/file_size_limit.h"

namespace {

// A file cut short by a full disk is removed, so that the next failure writes it whole.
TEST(FailureFile, FileThatCouldNotBeWrittenIsRemoved) {
    inFreshProcess([] {
        setEnvironment(true, true);
        std::string name = "durizer.so";
        {
            FileSizeLimit full(0);
            loadedLibrary().createFailureLogFile(name);
        }
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"diagconfig.xml"});
        loadedLibrary().createFailureLogFile(name);
        EXPECT_EQ(readFile("durizer.so.failure.version"), kFailureText);
    });
}

}  // namespace
