// durizer.dll driven by a Win32 host program (tests/windows/win32_host), as a host built with
// another toolchain would drive it.
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/windows/wide_text.h"
#include "support/child_process.h"
#include "support/temporary_directory.h"
#include "support/windows/process_start.h"

namespace {

const std::string kHost = DURIZER_WIN32_HOST_PATH;
const std::string kLibrary = DURIZER_LIBRARY_PATH;

enum class RunEnd { exited, timedOut, notStarted };

// Runs the host without waiting longer than `limitMs`; a host still running then is ended.
RunEnd runHost(const std::string& arguments, DWORD limitMs, DWORD& exitCode) {
    const std::string command = "\"" + kHost + "\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!startProcess(nullptr, utf16FromUtf8(command), false, nullptr, startup, process)) {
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

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The host changes the variables with SetEnvironmentVariableW alone, after the C runtimes of
// the process have taken their copies; what it inherited is set beforehand by this test.
TEST(Win32Host, RunEnvironmentIsTheProcessEnvironment) {
    struct Case {
        const char* what;
        EnvironmentChanges inherited;
        std::vector<std::string> changes;
        const char* answers;
    };
    const Case cases[] = {
        {"nothing set", {}, {}, "dvmIsVorpel 0\ndvmIsDiagsCD 0\ndvmIsOnline 1\n"},
        {"boot CD set", {}, {"KESTRIX_CD=1"}, "dvmIsVorpel 0\ndvmIsDiagsCD 1\ndvmIsOnline 0\n"},
        {"empty value", {}, {"VORPEL="}, "dvmIsVorpel 1\ndvmIsDiagsCD 0\ndvmIsOnline 0\n"},
        {"inherited and removed",
         {{"KESTRIX_CD", "1"}, {"VORPEL", "1"}},
         {"KESTRIX_CD", "VORPEL"},
         "dvmIsVorpel 0\ndvmIsDiagsCD 0\ndvmIsOnline 1\n"},
    };
    const ScopedWorkDir dir;
    for (const Case& c : cases) {
        EnvironmentChanges environment = {{"VORPEL", std::nullopt}, {"KESTRIX_CD", std::nullopt}};
        environment.insert(environment.end(), c.inherited.begin(), c.inherited.end());
        std::vector<std::string> arguments = {"environment", kLibrary};
        arguments.insert(arguments.end(), c.changes.begin(), c.changes.end());
        const int status =
            runChildProcess(kHost, arguments, dir.path().string(), environment,
                            (dir.path() / "out").string(), (dir.path() / "err").string());
        EXPECT_EQ(status, 0) << c.what << ": " << fileText(dir.path() / "err");
        EXPECT_EQ(fileText(dir.path() / "out"), c.answers) << c.what;
    }
}

}  // namespace
