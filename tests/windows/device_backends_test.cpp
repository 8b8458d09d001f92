#include <gtest/gtest.h>

#include <string>

#include "platform/pointer_window.h"
#include "platform/pointing_devices.h"
#include "platform/usb_tree.h"
#include "runtime/debug_log.h"

namespace {

// Until the Win32 device backends exist, each answers "nothing" and says so in the debug log.
class DeviceBackendsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDebugEnabled(true);
        testing::internal::CaptureStderr();
    }
    std::string log() {
        std::string text = testing::internal::GetCapturedStderr();
        setDebugEnabled(false);
        return text;
    }
};

class NoClient : public PointerWindowClient {
  public:
    void layoutPanes(int, int, int, PointerPaneRect[2]) const override {}
    int paneTextLines(int) const override { return 1; }
    int shownPicture() const override { return 0; }
    PointerPaneStatus paneStatus(int) const override { return {}; }
    std::string timeLeftText() const override { return {}; }
    bool buttonPressed(int, PointerButton) override { return false; }
    bool timerTick() override { return true; }
    bool escapePressed() override { return true; }
};

TEST_F(DeviceBackendsTest, NoPointingDevices) {
    EXPECT_TRUE(dvmListPointingDevices().empty());
    EXPECT_NE(log().find("Pointing device discovery is not available"), std::string::npos);
}

TEST_F(DeviceBackendsTest, NoHostController) {
    std::unique_ptr<UsbTree> tree = dvmOpenUsbTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->openHostController(0), kUsbNoHandle);
    EXPECT_NE(log().find("USB tree walk is not available"), std::string::npos);
}

TEST_F(DeviceBackendsTest, NoWindow) {
    NoClient client;
    std::string failure;
    EXPECT_FALSE(dvmPointerWindowBackend().run(PointerWindowSetup{}, client, failure));
    EXPECT_NE(failure.find("no window"), std::string::npos);
    EXPECT_NE(log().find("pointer window is not available"), std::string::npos);
}

}  // namespace
