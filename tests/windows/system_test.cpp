/*
 * Checks the platform helpers against the running system. The version record and the computer name
 * are fetched a second time through Win32 and compared, the tick is measured across a sleep, and
 * error texts are judged by their form, because their wording belongs to the system. The tests
 * share no state, so their order does not matter.
 */
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include "platform/host_name.h"
#include "platform/system_version.h"
#include "platform/tick_count.h"
#include "platform/windows/system_message.h"

namespace {

TEST(SystemVersion, IsTheSystemsRecordAndWalksUsbOnNtFiveAndLater) {
    OSVERSIONINFOA info{};
    // GetVersionExA refuses a record whose size field was not filled in first.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
    const SystemVersion version = readSystemVersion();
    EXPECT_EQ(version.majorVersion, info.dwMajorVersion);
    EXPECT_EQ(version.minorVersion, info.dwMinorVersion);
    EXPECT_EQ(version.usbWalkSupported,
              info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5);
}

TEST(HostName, IsTheComputerName) {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the buffer size with the terminator and comes back as the character count without
    // it, which the comparison below uses as the string's length.
    DWORD length = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &length));
    EXPECT_EQ(hostName(), std::string(name, length));
    EXPECT_FALSE(hostName().empty());
}

// A reason is words, without the line end the system puts after them; success is no reason.
TEST(SystemMessage, WordsForAFailureAndNothingForSuccess) {
    EXPECT_EQ(systemMessage(ERROR_SUCCESS), "");
    for (DWORD error : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_CLASS_ALREADY_EXISTS}) {
        const std::string text = systemMessage(error);
        EXPECT_GT(text.size(), 5u) << error;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), ' ') << text;
        // The number belongs to the fallback text alone, as in the last check, where 0x3fffffff
        // appears in decimal.
        EXPECT_EQ(text.find(std::to_string(error)), std::string::npos) << text;
    }
    EXPECT_EQ(systemMessage(0x3fffffff), "system error 1073741823");
}

TEST(TickCount, FollowsTheSystemTick) {
    const uint32_t before = tickCount();
    Sleep(200);
    const uint32_t elapsed = ticksBetween(before, tickCount());
    // Wine's tick may lag a little behind a sleep; an unrelated clock would be far off.
    EXPECT_GE(elapsed, 100u);
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
