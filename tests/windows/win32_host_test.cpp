// durizer.dll driven by a Win32 host program (tests/windows/win32_host), as a host built with
// another toolchain would drive it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/base_work_dir.h"
#include "support/child_process.h"

namespace {

const std::string kHost = DURIZER_WIN32_HOST_PATH;
const std::string kLibrary = DURIZER_LIBRARY_PATH;

enum class RunEnd { exited, timedOut, notStarted };

// Runs the host without waiting longer than `limitMs`; a host still running then is ended.
RunEnd runHost(const std::string& arguments, DWORD limitMs, DWORD& exitCode) {
    std::string command = "\"" + kHost + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return RunEnd::notStarted;
    }
    CloseHandle(process.hThread);
    RunEnd end = RunEnd::exited;
    if (WaitForSingleObject(process.hProcess, limitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, INFINITE);
        end = RunEnd::timedOut;
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return end;
}

// A host whose threads had sent commands used to hang now and then in its exit, in the
// library's unload (the runtime's per-thread clean-up had corrupted the heap). Fifty runs catch
// a fault that strikes every fourth run or so; a run takes well under a second.
TEST(Win32Host, EndsAfterFourThreadsSentCommands) {
    for (int run = 0; run < 50; ++run) {
        DWORD exitCode = 255;
        const RunEnd end = runHost("threads \"" + kLibrary + "\" 4 1000", 20000, exitCode);
        ASSERT_EQ(end, RunEnd::exited) << "run " << run << " did not end within 20 s";
        ASSERT_EQ(exitCode, 0u) << "run " << run << " missed replies";
    }
}

}  // namespace
