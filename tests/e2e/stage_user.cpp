// GoogleTest before the X11 headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include "e2e/stage_user.h"

namespace e2e {

namespace {

// Core X button numbers; 2, the one skipped, is the middle button.
constexpr unsigned int kLeft = 1;
constexpr unsigned int kRight = 3;

// The window may close between two requests; that is no failure of the user's.
int tolerateXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

StageUser::StageUser(const std::string& displayName) : driver(displayName) {
    // The handler is set for the whole process. Xlib's default one ends the program on a protocol
    // error, so a window closing mid-request would end the test run.
    XSetErrorHandler(tolerateXError);
}

bool StageUser::ready() {
    // Fills `window`, from which the other methods take panes and sizes, so it must have returned
    // true before they are used.
    return driver.connected() && driver.waitForWindow(window, 60);
}

void StageUser::passPanes() {
    driver.click(window.panes[0].window, kLeft, 2);
    driver.click(window.panes[1].window, kRight, 2);
}

bool StageUser::asked(const std::string& text) {
    // Centres the text: in a window 800 wide, a text 200 wide starts at 400 - 100 = 300.
    return driver.waitForText(window.main, window.width / 2 - driver.textWidth(text) / 2,
                              window.height / 2, text, 40);
}

bool StageUser::noticed(const std::string& text) {
    return driver.waitForText(window.main, window.width / 2 - driver.textWidth(text) / 2,
                              window.height / 2 + 3 * driver.fontHeight(), text, 40);
}

int StageUser::middleX(int pane) const {
    // A pane at x 100 and 300 wide gives 100 + 150 = 250.
    return pane >= 0 ? window.panes[pane].x + window.panes[pane].width / 2 : window.width / 2;
}

int StageUser::middleY(int pane) const {
    return pane >= 0 ? window.panes[pane].y + window.panes[pane].height / 2 : window.height / 2;
}

void StageUser::play(int pane, std::vector<XTestStep> steps) {
    // `steps` is a copy, so the caller's list stays free of the added move.
    steps.insert(steps.begin(), moveTo(middleX(pane), middleY(pane)));
    EXPECT_TRUE(playXTest(driver.connection(), steps));
}

void StageUser::playHere(const std::vector<XTestStep>& steps) {
    EXPECT_TRUE(playXTest(driver.connection(), steps));
}

void StageUser::pressEscape() {
    EXPECT_TRUE(playXTest(driver.connection(), {keyOf("Escape")}));
}

bool StageUser::addPointer(const std::string& name) {
    return addMasterPointer(driver.connection(), name);
}

void StageUser::cleanClicks(int count) {
    const std::string times = std::to_string(count) + " times";
    // A failed ASSERT leaves only this function: the remaining clicks are skipped, but the caller
    // runs on.
    ASSERT_TRUE(asked("Click the left button " + times + " in the left pane, at your own pace"));
    // Held 60 ms and released 140 ms, which makes the 200 ms from click to click.
    play(0, clickSteps(kLeft, count, 100, 60, 140));
    ASSERT_TRUE(asked("Click the right button " + times + " in the right pane, at your own pace"));
    play(1, clickSteps(kRight, count, 100, 60, 140));
}

std::vector<XTestStep> wheelSteps(int button, int count, unsigned long firstDelayMs) {
    // 10 ms down and 140 ms up add up to the 150 ms spacing.
    return clickSteps(button, count, firstDelayMs, 10, 140);
}

std::vector<XTestStep> joined(const std::vector<std::vector<XTestStep>>& parts) {
    std::vector<XTestStep> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace e2e
