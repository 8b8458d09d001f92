// Random bytes as diagconfig.xml, asked every run-environment question that reads it. Each
// answer is 0 or 1 whatever the file holds, and a malformed file is read again next time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "environment/run_environment.h"
#include "fuzz/scratch_directory.h"

namespace {

void checkAnswer(int32_t answer) {
    if (answer != 0 && answer != 1) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempDir scratch("durizer-fuzz-");
    const InScratchDirectory inScratch(scratch);
    putFile("diagconfig.xml", std::string(reinterpret_cast<const char*>(data), size));
    resetRunEnvironmentForTesting();
    for (int round = 0; round < 2; ++round) {
        checkAnswer(dvmIsFactory());
        checkAnswer(dvmIsBrisane());
        checkAnswer(dvmIsSurveyOnly());
        checkAnswer(dvmUseHealthDriver());
    }
    const std::string environment = currentEnvironmentName();
    if (environment != "factory" && environment != "diagscd" && environment != "vorpel" &&
        environment != "online") {
        __builtin_trap();
    }
    return 0;
}
