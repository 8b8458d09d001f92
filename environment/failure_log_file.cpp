#include "environment/failure_log_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "environment/run_environment.h"
#include "platform/file_name_rules.h"
#include "platform/new_file.h"
#include "platform/utf8_path.h"
#include "runtime/debug_log.h"
#include "runtime/version.h"

namespace {

// Why the name cannot be part of the file's name; empty when it can. It must not reach outside
// the current directory, and it is held to the names Windows can store on every platform, so
// that both builds write the same files.
std::string fileNameProblem(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        return "the name would reach outside the current directory";
    }
    return windowsFileNameProblem(name);
}

}  // namespace

void writeFailureLogFile(const std::string& componentName) {
    try {
        if (dvmIsFactory() == 0 || dvmIsDiagsCD() == 0) {
            return;
        }
        if (componentName.find(".so") == std::string::npos) {
            return;
        }
        const std::string problem = fileNameProblem(componentName);
        if (!problem.empty()) {
            debugLog("Failure file of %s not written: %s\n", componentName.c_str(),
                     problem.c_str());
            return;
        }
        const std::string fileName = "./" + componentName + ".failure.version";
        // An existing file is never rewritten, whatever it is; nothing is opened for reading,
        // so a pipe at the path cannot block.
        std::FILE* file = createNewTextFile(fileName);
        if (file == nullptr) {
            return;
        }
        const bool written =
            std::fprintf(file, "<diagVersion>%s</diagVersion>\n", kDiagVersion) > 0;
        // A short file would stay for good, since an existing one is never rewritten.
        if (std::fclose(file) != 0 || !written) {
            std::error_code ignored;
            std::filesystem::remove(utf8Path(fileName), ignored);
        }
    } catch (...) {
        // A failure file that cannot be written is not reported.
    }
}
