#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/file_lock.h"
#include "platform/tick_count.h"
#include "platform/windows/wide_text.h"
#include "support/temporary_directory.h"
#include "support/windows/process_start.h"

namespace {

// Runs durizer_lock_holder with `arguments`; the process handle, or null.
HANDLE startHolder(const std::string& arguments) {
    const std::string command = "\"" DURIZER_LOCK_HOLDER_PATH "\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!startProcess(nullptr, utf16FromUtf8(command), false, nullptr, startup, process)) {
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD waitForExit(HANDLE process) {
    // Stays 255 if the process has not ended after 60 seconds, so a timeout never looks like
    // success.
    DWORD code = 255;
    if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process, &code);
    }
    CloseHandle(process);
    return code;
}

// Whether another process could lock the file exclusively right now.
bool otherProcessCouldLock(const std::string& path) {
    HANDLE holder = startHolder("probe \"" + path + "\"");
    return holder != nullptr && waitForExit(holder) == 0;
}

TEST(FileLock, HeldWhileReadingAndReleasedAfterwards) {
    ScopedWorkDir dir;
    dir.write("dictionary.xml", "<d/>");
    const std::string path = (dir.path() / "dictionary.xml").string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(otherProcessCouldLock(path));
    EXPECT_TRUE(lockWholeFile(file));
    // A helper that fails to start also gives false; the true results before and after show that
    // the probe works.
    EXPECT_FALSE(otherProcessCouldLock(path));
    unlockWholeFile(file);
    EXPECT_TRUE(otherProcessCouldLock(path));
    std::fclose(file);
}

TEST(FileLock, TenTriesAgainstAnotherProcessThenGivesUp) {
    ScopedWorkDir dir;
    dir.write("busy.xml", "<d/>");
    const std::string path = (dir.path() / "busy.xml").string();
    const std::string ready = (dir.path() / "ready").string();
    const std::string release = (dir.path() / "release").string();
    HANDLE holder = startHolder("hold \"" + path + "\" \"" + ready + "\" \"" + release + "\"");
    ASSERT_NE(holder, nullptr);
    for (int waited = 0; waited < 300 && !std::filesystem::exists(ready); ++waited) {
        Sleep(100);
    }
    ASSERT_TRUE(std::filesystem::exists(ready));

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const uint32_t start = tickCount();
    EXPECT_FALSE(lockWholeFile(file));
    // Nine pauses of a second lie between the ten tries (Wine's tick runs a little slow).
    EXPECT_GE(ticksBetween(start, tickCount()), 8000u);

    dir.write("release", "");
    EXPECT_EQ(waitForExit(holder), 0u);
    EXPECT_TRUE(lockWholeFile(file));
    unlockWholeFile(file);
    std::fclose(file);
}

TEST(FileLock, NoFileNoLock) {
    EXPECT_FALSE(lockWholeFile(static_cast<std::FILE*>(nullptr)));
    EXPECT_FALSE(lockWholeFile(-1));
    unlockWholeFile(-1);
}

}  // namespace
