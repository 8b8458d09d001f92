#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Starting processes from the tests, one implementation per platform (support/linux,
// support/windows).

using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `program` with `arguments` in `directory` and waits for it: standard input empty,
// standard output and error into the files named (created or truncated), the environment
// changed as given (an empty optional removes the variable). The exit status, or -1 when the
// program could not be started or did not exit normally.
int runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const EnvironmentChanges& environment,
                    const std::string& outPath, const std::string& errPath);

// Runs `body` in a child process of its own, which starts without the library loaded, in a new
// empty temporary directory named `<temp>/<prefix>...` (its current directory, removed
// afterwards). Failures inside the child fail the calling test.
void runInFreshProcess(const std::function<void()>& body, const std::string& prefix);

// The child's side of runInFreshProcess: runs `body` in a new temporary directory, removes the
// directory and exits with 1 when an expectation failed, 0 otherwise.
[[noreturn]] void runBodyAndExit(const std::function<void()>& body, const std::string& prefix);
