// mousediag --data-dir DIR: the session runs in DIR, where the component reads its
// dictionaries, error maps and diagconfig.xml; the paths given for mousediag itself keep
// meaning what they meant where it was started.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

TEST(DataDirOption, SessionReadsTheComponentsFilesThere) {
    TempDir start;
    const std::string data = start.file("data files");
    std::filesystem::create_directory(data);
    writeFile(data + "/sdl.de.xml",
              "<d><e><key>Invalid Command</key><value>Unbekannter Befehl</value></e></d>");
    writeFile(data + "/diagconfig.xml", "<diagconfig><factory/></diagconfig>");

    HostRun run = runHost({"--data-dir", "data files", "--lang", "de", "send", "<bogus/>", "env"},
                          start.path(), kOnline);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("caption=\"Unbekannter Befehl\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("dvmIsFactory 1\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;

    // Without the option the same session finds neither file, and the warning names it.
    run = runHost({"--lang", "de", "send", "<bogus/>", "env"}, start.path(), kOnline);
    EXPECT_NE(run.out.find("caption=\"Invalid Command\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("dvmIsFactory 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("(--data-dir DIR runs the session in the directory that holds "
                           "them)\n"),
              std::string::npos)
        << run.err;
}

TEST(DataDirOption, StateAndLibraryPathsStayWhereMousediagStarted) {
    TempDir start;
    std::filesystem::create_directory(start.file("data"));
    std::filesystem::create_directory(start.file("lib"));
    // A copy of the library that only a path from the starting directory reaches.
    const std::string library =
        "lib/" + std::filesystem::path(DURIZER_LIBRARY_PATH).filename().string();
    std::filesystem::copy_file(DURIZER_LIBRARY_PATH, start.file(library));
    const HostRun run =
        runHost({"--data-dir", "data", "--lib", library, "--state", "state.bin", "version"},
                start.path(), kOnline);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(start.file("state.bin")));
    EXPECT_FALSE(std::filesystem::exists(start.file("data/state.bin")));
}

TEST(DataDirOption, DirectoryThatCannotBeEnteredIsAUsageError) {
    TempDir start;
    writeFile(start.file("plain"), "x");
    for (const char* directory : {"missing", "plain"}) {
        SCOPED_TRACE(directory);
        const HostRun run = runHost({"--data-dir", directory, "version"}, start.path(), kOnline);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(std::string("mousediag: cannot run the session in --data-dir ") +
                               directory + ": "),
                  std::string::npos)
            << run.err;
    }
}

}  // namespace
