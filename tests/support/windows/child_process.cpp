#include "support/child_process.h"

#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/system.h"
#include "platform/windows/wide_text.h"
#include "support/windows/process_start.h"

namespace {

// Which call of runInFreshProcess a re-started test program is to run (see below).
const char* const kFreshChildVariable = "DURIZER_FRESH_CHILD";

// One argument as the C runtime of the child splits its command line again.
std::string quoted(const std::string& argument) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(utf16FromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Sets the variables for the time of one process start (children inherit this process's
// environment) and puts the old values back afterwards.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const EnvironmentChanges& changes) {
        for (const auto& [name, value] : changes) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name,
                                old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            setEnvironmentVariable(name.c_str(), value ? value->c_str() : nullptr);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            setEnvironmentVariable(name.c_str(), value ? value->c_str() : nullptr);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    EnvironmentChanges saved_;
};

// Starts the command and waits for it (a child that hangs is ended after two minutes). Null
// handles leave the child this process's standard handles. Texts are UTF-8, and reach the
// child as the wide command line it takes its arguments from.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& directory, HANDLE in, HANDLE out, HANDLE err) {
    std::string commandLine = quoted(program);
    for (const std::string& argument : arguments) {
        commandLine += " " + quoted(argument);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (in != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
    }
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    const std::wstring wideDirectory = utf16FromUtf8(directory);
    if (!startProcess(utf16FromUtf8(program).c_str(), utf16FromUtf8(commandLine), true,
                      directory.empty() ? nullptr : wideDirectory.c_str(), startup, process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::string thisProgram() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return utf8FromUtf16(buffer, length);
}

// Calls of runInFreshProcess so far in the running test.
int nextFreshProcessCall() {
    static std::string test;
    static int calls = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "";
    if (name != test) {
        test = name;
        calls = 0;
    }
    return calls++;
}

}  // namespace

int runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const EnvironmentChanges& environment,
                    const std::string& outPath, const std::string& errPath) {
    HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    int status = -1;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        ScopedEnvironment scoped(environment);
        status = runAndWait(program, arguments, directory, in, out, err);
    }
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    return status;
}

// There is no fork: the test program starts itself again for the running test alone, and the
// child runs only the body of the same call (counted within the test) and then exits.
void runInFreshProcess(const std::function<void()>& body, const std::string& prefix) {
    const int call = nextFreshProcessCall();
    if (const char* target = std::getenv(kFreshChildVariable)) {
        if (std::atoi(target) == call) {
            runBodyAndExit(body, prefix);
        }
        return;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int status = -1;
    {
        ScopedEnvironment scoped({{kFreshChildVariable, std::to_string(call)}});
        status = runAndWait(thisProgram(), {filter}, "", nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(status, 0) << "the child process reported failures";
}
