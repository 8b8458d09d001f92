// Sends arbitrary texts as commands through the library's C interface, as a host would, on a
// component that knows a few devices. Whatever the text, the call must answer and not crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/entry_points.h"
#include "host/system.h"

namespace {

// Answers every question of a test with its first option.
char* answerEverything(const char* /*eventXml*/) {
    const char answer[] = "<answer value=\"0\"/>";
    char* reply = static_cast<char*>(MdaAlloc(sizeof answer));
    if (reply != nullptr) {
        std::memcpy(reply, answer, sizeof answer);
    }
    return reply;
}

void startSession() {
    // A fixed device tree, off-line so that the devices offer their test, and no display, so
    // that a test try fails at once instead of waiting for clicks.
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", DURIZER_FIXTURES_DIR "/e2e-usb-mouse");
    setEnvironmentVariable("KESTRIX_CD", "1");
    setEnvironmentVariable("DISPLAY", nullptr);
    Initialize("<config component=\"durizer.so\"/>");
    SetCallback(&answerEverything);
    FreeLastSetCallbackResult();
    ExecuteXMLCommand("<id/>");
    FreeLastExecuteXMLCommandResult();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        startSession();
        return true;
    }();
    (void)started;

    std::string command(reinterpret_cast<const char*>(data), size);
    if (ExecuteXMLCommand(command.c_str()) == nullptr) {
        __builtin_trap();  // every command gets a reply
    }
    FreeLastExecuteXMLCommandResult();
    return 0;
}
