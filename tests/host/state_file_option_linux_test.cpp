// The state command on the state of a session on a sysfs fixture tree, which only the Linux
// backends read: it shows the devices and tests as id does.

#include <string>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

TEST(StateCommand, ShowsTheDevicesAndTestsAsIdDoes) {
    TempDir dir;
    const HostRun saved = runHost({"--state", "state.bin", "id"}, dir.path(), offlineOnPs2Mouse());
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string bytes = readFile(dir.file("state.bin"));

    // Neither the library nor the devices are needed to read it.
    const HostRun shown =
        runHost({"state", "state.bin"}, dir.path(), {{"DURIZER_SYSFS_ROOT", dir.file("nothing")}});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    const std::string device = saved.out.substr(saved.out.find("  <device"));
    EXPECT_EQ(shown.out, "<stateFile component=\"durizer.so\">\n" +
                             device.substr(0, device.rfind("</idResult>")) + "</stateFile>\n");
    EXPECT_EQ(readFile(dir.file("state.bin")), bytes);

    const HostRun json = runHost({"--format", "json", "state", "state.bin"}, dir.path());
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.rfind("{\"element\":\"stateFile\",\"attributes\":{\"component\":"
                             "\"durizer.so\"},\"children\":[{\"element\":\"device\"",
                             0),
              0u)
        << json.out;
}

}  // namespace
