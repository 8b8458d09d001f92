#include "environment/failure_log_file.h"

#include <cstdio>
#include <fstream>

#include "environment/run_environment.h"
#include "runtime/version.h"

namespace {

// The name becomes part of a path; it must not reach outside the current directory.
bool isPlainFileName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

void writeFailureLogFile(const std::string& componentName) {
    try {
        if (dvmIsFactory() == 0 || dvmIsDiagsCD() == 0) {
            return;
        }
        if (componentName.find(".so") == std::string::npos || !isPlainFileName(componentName)) {
            return;
        }
        const std::string fileName = "./" + componentName + ".failure.version";
        if (std::ifstream(fileName).is_open()) {
            return;
        }
        // "x": never replace a file that appeared meanwhile or that we cannot read.
        std::FILE* file = std::fopen(fileName.c_str(), "wx");
        if (file == nullptr) {
            return;
        }
        std::fprintf(file, "<diagVersion>%s</diagVersion>\n", kDiagVersion);
        std::fclose(file);
    } catch (...) {
        // A failure file that cannot be written is not reported.
    }
}
