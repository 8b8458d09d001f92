/*
 * Starts child processes with fork and turns their wait status into a result. One path replaces
 * the child with another program and returns its exit status; the other keeps running this test
 * binary's code in the child and reports a bad end as a failure of the calling test.
 */
#include "support/child_process.h"

#include "support/linux/forked_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

int runChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const EnvironmentChanges& environment,
                    const std::string& outPath, const std::string& errPath) {
    const pid_t child = fork();
    if (child == 0) {
        // Changing directory comes first, so relative output paths and a relative program path are
        // resolved from there.
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto& [name, value] : environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        // execv wants pointers to writable characters. argv points into these strings, so they
        // must stay unchanged until the call.
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
        // copied from the parent.
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return -1;
}

void runForkedChild(const std::function<void()>& child, const std::string& what) {
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t forked = fork();
    ASSERT_NE(forked, -1);
    if (forked == 0) {
        child();
        // Status 4 makes the parent's check fail if the function returns.
        std::_Exit(4);  // a child must end itself
    }
    int status = 0;
    ASSERT_EQ(waitpid(forked, &status, 0), forked);
    EXPECT_TRUE(WIFEXITED(status)) << what << " ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << what << " reported failures";
    }
}

void runInFreshProcess(const std::function<void()>& body, const std::string& prefix) {
    runForkedChild([&] { runBodyAndExit(body, prefix); }, "the child process");
}
