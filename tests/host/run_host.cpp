/*
 * Runs the host program once as a child process and returns its exit status with everything it
 * wrote to standard output and standard error.
 */
#include "run_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/temporary_directory.h"

HostRun runHost(const std::vector<std::string>& args, const std::string& directory,
                const Environment& environment) {
    const std::string outPath = directory + "/.host-stdout";
    const std::string errPath = directory + "/.host-stderr";
    EnvironmentChanges changes;
    for (const auto& [name, value] : environment) {
        changes.emplace_back(name, value.empty() ? std::nullopt : std::optional(value));
    }
    HostRun run;
    run.status = runChildProcess(DURIZER_HOST_PATH, args, directory, changes, outPath, errPath);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    // Both capture files lie in the run's own directory, so they must go before returning: tests
    // compare that directory's full listing.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}
