#include "support/child_process.h"

#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/system.h"
#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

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

// How a child ended: its exit status, or -1 when it did not start or hung.
struct ChildEnd {
    int status = -1;
    bool hung = false;
};

// Starts the command and waits for it (a child that hangs is ended after two minutes). Null
// handles leave the child this process's standard handles. Texts are UTF-8, and reach the
// child as the wide command line it takes its arguments from.
ChildEnd runAndWait(const std::string& program, const std::vector<std::string>& arguments,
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
    std::wstring wideCommandLine = utf16FromUtf8(commandLine);
    const std::wstring wideDirectory = utf16FromUtf8(directory);
    if (!CreateProcessW(utf16FromUtf8(program).c_str(), wideCommandLine.data(), nullptr, nullptr,
                        TRUE, 0, nullptr, directory.empty() ? nullptr : wideDirectory.c_str(),
                        &startup, &process)) {
        std::cerr << "could not start " << program << ": " << systemMessage(GetLastError()) << "\n";
        return {};
    }
    CloseHandle(process.hThread);
    ChildEnd end;
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, INFINITE);
        end.hung = true;
    } else {
        DWORD code = static_cast<DWORD>(-1);
        GetExitCodeProcess(process.hProcess, &code);
        end.status = static_cast<int>(code);
    }
    CloseHandle(process.hProcess);
    return end;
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

ChildEnd runOnce(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& directory, const EnvironmentChanges& environment,
                 const std::string& outPath, const std::string& errPath) {
    HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    ChildEnd end;
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        ScopedEnvironment scoped(environment);
        end = runAndWait(program, arguments, directory, in, out, err);
    }
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    return end;
}

// Now and then Wine fails to start one of many programs: the start fails, or the program ends
// with -1 before writing anything. Such a run, and no other, gets one more try.
bool neverStarted(const ChildEnd& end, const std::string& outPath, const std::string& errPath) {
    std::error_code error;
    return end.status == -1 && !end.hung && std::filesystem::file_size(outPath, error) == 0 &&
           std::filesystem::file_size(errPath, error) == 0;
}

}  // namespace

int runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const EnvironmentChanges& environment,
                    const std::string& outPath, const std::string& errPath) {
    const ChildEnd end = runOnce(program, arguments, directory, environment, outPath, errPath);
    if (!neverStarted(end, outPath, errPath)) {
        return end.status;
    }
    std::cerr << program << " did not start (no output at all); starting it once more\n";
    return runOnce(program, arguments, directory, environment, outPath, errPath).status;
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
    ChildEnd end;
    {
        ScopedEnvironment scoped({{kFreshChildVariable, std::to_string(call)}});
        end = runAndWait(thisProgram(), {filter}, "", nullptr, nullptr, nullptr);
        // The child ends with 0 or 1 (or a crash's code): -1 means it never ran.
        if (end.status == -1 && !end.hung) {
            std::cerr << "the child process did not start; starting it once more\n";
            end = runAndWait(thisProgram(), {filter}, "", nullptr, nullptr, nullptr);
        }
    }
    EXPECT_FALSE(end.hung) << "the child process hung and was ended";
    EXPECT_EQ(end.status, 0) << "the child process reported failures";
}
