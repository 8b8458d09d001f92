/*
 * Compares the version, host name and tick wrappers with what the Windows API reports on the same
 * machine.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/pointing_devices.h"
#include "platform/system_version.h"
#include "platform/tick_count.h"

namespace {

TEST(SystemVersion, IsTheSystemsRecordAndWalksUsbOnNtFiveAndLater) {
    OSVERSIONINFOA info{};
    // GetVersionExA checks this size and fails if it is not set beforehand.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
    const SystemVersion version = dvmGetSystemVersion();
    EXPECT_EQ(version.majorVersion, info.dwMajorVersion);
    // Version 5.1 on the NT platform expects true, 4.0 expects false.
    EXPECT_EQ(version.minorVersion, info.dwMinorVersion);
    EXPECT_EQ(version.usbWalkSupported,
              info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5);
}

TEST(HostName, IsTheComputerName) {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &length));
    // On return length excludes the terminating null, so it gives exactly the characters of the
    // name.
    EXPECT_EQ(dvmHostName(), std::string(name, length));
    EXPECT_FALSE(dvmHostName().empty());
}

TEST(TickCount, FollowsTheSystemTick) {
    // The 200 ms sleep should measure between 100 and 9999 ticks.
    const uint32_t before = dvmGetTickCount();
    Sleep(200);
    const uint32_t elapsed = ticksBetween(before, dvmGetTickCount());
    // Wine's tick may lag a little behind a sleep; an unrelated clock would be far off.
    EXPECT_GE(elapsed, 100u);
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
