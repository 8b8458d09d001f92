// mousediag's exit status for every command, and the hint lines it adds where it can tell
// why a command failed.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

TEST(Hints, LanguageWithoutDictionaryWarnsOnlyThen) {
    TempDir dir;
    HostRun run = runHost({"--lang", "xx", "version"}, dir.path(), onPs2Mouse());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(
        run.err.find("mousediag: warning: no dictionary for --lang xx in " + dir.path() +
                     " (looked for sdl.xx.xml, vmlhw.xx.xml, vmosi.xx.xml, "
                     "durizer.xx.xml); the texts stay English (--data-dir DIR runs the session in "
                     "the directory that holds them)\n"),
        std::string::npos)
        << run.err;
    writeFile(dir.file("durizer.xx.xml"), "<d/>");
    run = runHost({"--lang", "xx", "version"}, dir.path(), onPs2Mouse());
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

}  // namespace
