// The USB mouse check of the pointer test through the exports: a desktop with a PS/2 mouse
// (mouse0, under test) and a USB boot mouse plugged in. DISPLAY names a server that refuses
// every client and counts them, so each try shows whether it went on to the window.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUnplugQuestion = "USB Mouse is detected, Please unplug it.";

struct UsbCase {
    const char* label;
    const char* checkUsbMouse;  // null: attribute absent
    bool unplugAtPrompt;        // the user pulls the USB mouse out when asked
    const char* retries;
    size_t prompts;
    int windowTries;  // connections to the display
    const char* caption;
    const char* textPart;  // in the error's text
};

class UsbMouseCheck : public ::testing::TestWithParam<UsbCase> {};

TEST_P(UsbMouseCheck, PromptsAndFailsAsTheUserLeavesTheMouse) {
    const UsbCase c = GetParam();
    e2e::RefusingXServer display;
    ASSERT_TRUE(display.ready()) << "no free local display number";
    const std::string displayName = display.displayName();

    e2e::HostProcess host([&] {
        display.forget();
        setEnvironmentVariable("DISPLAY", displayName.c_str());
        // A copy of the tree, so that the mouse can be unplugged from it.
        const fs::path tree = fs::current_path() / "sysfs";
        fs::copy(e2e::fixturePath("e2e-usb-mouse"), tree,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        ASSERT_TRUE(fs::exists(tree / "bus/usb/devices/1-2/descriptors"));
        const XmlObject identified = e2e::startOfflineSession(tree.string());
        ASSERT_EQ(e2e::deviceNamesOf(identified), (std::vector<std::string>{"mouse0", "mouse1"}));
        EXPECT_EQ(identified.children[1].getAttribute("description", ""), "USB Mouse");

        if (c.unplugAtPrompt) {
            e2e::onHostPrompt = [&](const std::string&) {
                fs::remove(tree / "bus/usb/devices/1-2");
                fs::remove_all(tree / "devices/pci0000:00/0000:00:14.0/usb1/1-2");
            };
        }
        std::vector<std::pair<std::string, std::string>> extra = {{"retries", c.retries}};
        if (c.checkUsbMouse != nullptr) {
            extra.emplace_back("checkUSBMouse", c.checkUsbMouse);
        }
        e2e::hostEvents.clear();
        const XmlObject reply(loadedLibrary().send(e2e::runPointerTestCommand("mouse0", extra)));
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed") << reply.toText();
        const XmlObject error = e2e::errorOf(reply);
        EXPECT_EQ(error.getAttribute("caption", ""), c.caption) << reply.toText();
        EXPECT_NE(error.value.find(c.textPart), std::string::npos) << error.value;

        const std::vector<std::string> prompts = e2e::hostEventsNamed("diagPrompt");
        ASSERT_EQ(prompts.size(), c.prompts);
        for (size_t i = 0; i < prompts.size(); ++i) {
            const XmlObject prompt(prompts[i]);
            EXPECT_EQ(prompt.getAttribute("device", ""), "mouse0");
            EXPECT_EQ(prompt.getAttribute("test", ""), "pointerTest");
            // Later tries say which try asks.
            EXPECT_EQ(prompt.value.rfind(kUnplugQuestion, 0), 0u) << prompt.value;
            const std::vector<const XmlObject*> options = prompt.childrenNamed("option");
            ASSERT_FALSE(options.empty());
            EXPECT_EQ(options[0]->getAttribute("caption", ""), "OK");
        }
        if (!prompts.empty()) {
            // The text is followed by the option child's indentation, which the parser keeps.
            std::string first = XmlObject(prompts[0]).value;
            first.erase(first.find_last_not_of(' ') + 1);
            EXPECT_EQ(first, kUnplugQuestion) << prompts[0];
        }
        loadedLibrary().uninitialize(nullptr);
    });
    display.serve();
    EXPECT_EQ(host.finish(), "");
    EXPECT_EQ(display.stop(), c.windowTries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsbMouseCheck,
    ::testing::Values(
        // Asked on every try, the mouse stays: the USB failure and never a window.
        UsbCase{"MouseStays", "1", false, "1", 2, 0, "USB Mouse Detected", "ErrorCode= 72016"},
        UsbCase{"MouseStaysNoRetry", "1", false, "0", 1, 0, "USB Mouse Detected", "72016"},
        // Unplugged when asked: the try goes on to the window (which this display refuses); the
        // next try finds no USB mouse and asks nothing.
        UsbCase{"MouseUnpluggedWhenAsked", "1", true, "1", 1, 2,
                "Unable to open the pointer test window", ""},
        // Without the check the USB mouse is no reason to stop.
        UsbCase{"CheckAbsent", nullptr, false, "0", 0, 1, "Unable to open the pointer test window",
                ""},
        UsbCase{"CheckOff", "0", false, "0", 0, 1, "Unable to open the pointer test window", ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
