#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mouse/pointer_window.h"
#include "text/mda_error.h"

namespace {

// The tests run without a display (scripts/test-windows): Wine then creates no window and gives
// no reason. The try fails as on Linux without a display, with the same empty detail, no
// message loop runs, and no quit message is left for the host's loop.
TEST(DeviceBackends, WithoutADisplayNoWindowAndNoLoop) {
    if (std::getenv("DISPLAY") != nullptr) {
        GTEST_SKIP() << "a display is set: the window would open";
    }
    // The second try finds the window classes registered already: that refusal is no reason.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            showPointerWindow();
            ADD_FAILURE() << "a window opened";
        } catch (const MdaError& failure) {
            EXPECT_EQ(failure.caption, "Unable to open the pointer test window");
            EXPECT_EQ(failure.detail, "") << "attempt " << attempt;
        }
    }
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
