// mousediag's device table on a sysfs fixture tree, which only the Linux backends read, and its
// versions with the Linux library's name and the loader's words.

#include <string>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

// Compares the device table and the version lines of mousediag with exact text, so a change of
// spacing, order or version number shows up as a failure. Both tests follow a successful run with
// one that finds nothing, no device or no library, and check what is still printed. The expected
// library path is worked out from the host's own path.
TEST(ListCommand, PrintsAnAlignedBlockPerDevice) {
    TempDir dir;
    // diagscd is needed for the test lines, since devices carry no test online. Values line up 15
    // characters after the indent: "device driver" takes 13 and two blanks follow.
    HostRun run = runHost({"--environment", "diagscd", "list"}, dir.path(),
                          onTree(kFixtures + "/sysfs-laptop"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string test = "        test           pointerTest (Mouse Pointer Test)\n";
    EXPECT_EQ(run.out,
              "mouse0  SynPS/2 Synaptics TouchPad (PS/2 Mouse)\n"
              "        IRQ Number     12\n"
              "        Type           SynPS/2 Synaptics TouchPad\n"
              "        device driver  mouse\n"
              "        Sample Rate    80\n"
              "        Resolution     200\n" +
                  test +
                  "mouse1  TPPS/2 IBM TrackPoint (PS/2 Mouse)\n"
                  "        IRQ Number     12\n"
                  "        Type           TPPS/2 IBM TrackPoint\n"
                  "        device driver  mouse\n"
                  "        Sample Rate    100\n"
                  "        Resolution     200\n" +
                  test);

    // An empty directory as the sysfs root is not a failure: the status stays 0 and the sentence
    // names the directory searched.
    run = runHost({"list"}, dir.path(), onTree(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No pointing devices found in " + dir.path() + "/class/input.\n");
}

// Where mousediag looks for the library by default.
std::string libraryBesideTheHost() {
    const std::string host = DURIZER_HOST_PATH;
    // Adding 1 keeps the slash, so /b/mousediag gives /b/libdurizer.so. Without a slash, npos + 1
    // is 0 and only the library name remains.
    return host.substr(0, host.rfind('/') + 1) + "libdurizer.so";
}

TEST(VersionOption, NamesTheProgramAndTheLoadedLibrary) {
    TempDir dir;
    HostRun run = runHost({"--version"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("mousediag 9.3.0.4614A (x86_64)\nlibdurizer.so 9.3.0.4614A "
                                   "(x86_64) (") +
                           libraryBesideTheHost() + ")\n");
    // The program's own version must come out even when the library cannot be loaded; the status
    // and the hint report the failure.
    run = runHost({"--lib", dir.file("none.so"), "--version"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "mousediag 9.3.0.4614A (x86_64)\n");
    EXPECT_NE(run.err.find("--lib PATH"), std::string::npos) << run.err;
}

}  // namespace
