#include "run_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/base_work_dir.h"
#include "support/child_process.h"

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
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

TempDir::TempDir() : path_(makeUniqueTempDir("durizer-host-").string()) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}
