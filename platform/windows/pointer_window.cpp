#include "platform/pointer_window.h"

#include "platform/platform_log.h"

namespace {

// The Win32 pointer window is not built yet: every run fails to open a window.
class UnavailablePointerWindow : public PointerWindowBackend {
  public:
    bool run(const PointerWindowSetup&, PointerWindowClient&, std::string& failure) override {
        platformLog("The pointer window is not available in this Windows build: no window\n");
        failure = "no window: the Windows pointer window is not available in this build";
        return false;
    }
};

}  // namespace

PointerWindowBackend& dvmPointerWindowBackend() {
    static UnavailablePointerWindow backend;
    return backend;
}
