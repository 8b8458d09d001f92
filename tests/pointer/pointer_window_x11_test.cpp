// The pointer window on a real X server: Xvfb started by the test, buttons pressed with XTEST
// from a second connection.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/system.h"
#include "mouse/bitmaps/bitmap_resources.h"
#include "mouse/pointer_stage_run.h"
#include "mouse/pointer_stages.h"
#include "mouse/pointer_tracking_stages.h"
#include "mouse/pointer_window.h"
#include "pointer/window_session.h"
#include "support/pointer_display.h"
#include "support/xtest_script.h"
#include "text/mda_error.h"

namespace {

// Runs the real pointer window against an X server of a chosen screen size and checks what it
// counts, paints and returns. A WindowSession supplies the server, the window found and the driver
// that sends input and reads pixels; the tests assert ready() before they use any of these. The
// global counters in pointerWindowState() are read only after session.result() has given the run's
// outcome. That outcome is 1 when both panes were passed and 2 when time ran out or the server was
// lost. Later tests hand the session a PointerStageRun, whose stages start once the panes are
// passed.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kStatus = 0x1f4fa0;
constexpr uint32_t kPassedColour = 0x007a00;

class PointerWindowOnX : public ::testing::Test {
  protected:
    // Some tests shorten the window's tick to 50 ms; without this reset the setting would carry
    // over into later tests in the same process.
    void TearDown() override { pointer_window_testing::setTickMilliseconds(0); }
};

TEST_F(PointerWindowOnX, TwoLeftPressesThenTwoRightPressesPass) {
    WindowSession session(800, 600);
    ASSERT_TRUE(session.ready());
    session.driver->click(session.window.panes[kLeftPane].window, kLeftButton, 2);
    session.driver->click(session.window.panes[kRightPane].window, kRightButton, 2);
    EXPECT_EQ(session.result(), 1);
    EXPECT_EQ(pointerWindowState().leftPresses, 2);
    EXPECT_EQ(pointerWindowState().rightPresses, 2);
    EXPECT_FALSE(session.driver->windowShown());
}

TEST_F(PointerWindowOnX, TwoRightPressesThenTwoLeftPressesPass) {
    WindowSession session(800, 600);
    ASSERT_TRUE(session.ready());
    session.driver->click(session.window.panes[kRightPane].window, kRightButton, 2);
    session.driver->click(session.window.panes[kLeftPane].window, kLeftButton, 2);
    EXPECT_EQ(session.result(), 1);
    EXPECT_EQ(pointerWindowState().leftPresses, 2);
    EXPECT_EQ(pointerWindowState().rightPresses, 2);
}

TEST_F(PointerWindowOnX, OnePressInEachPaneDoesNotPass) {
    // This run ends on time, not on a pass. The 60 ticks expected below take 3 s at 50 ms each,
    // against 30 s at 500 ms.
    pointer_window_testing::setTickMilliseconds(50);
    WindowSession session(800, 600);
    ASSERT_TRUE(session.ready());
    session.driver->click(session.window.panes[kLeftPane].window, kLeftButton);
    session.driver->click(session.window.panes[kRightPane].window, kRightButton);
    EXPECT_EQ(session.result(), 2);
    EXPECT_EQ(pointerWindowState().leftPresses, 1);
    EXPECT_EQ(pointerWindowState().rightPresses, 1);
    EXPECT_EQ(pointerWindowState().ticks, 60);
}

TEST_F(PointerWindowOnX, PressesInTheWrongPaneCountNothing) {
    pointer_window_testing::setTickMilliseconds(50);
    WindowSession session(800, 600);
    ASSERT_TRUE(session.ready());
    session.driver->click(session.window.panes[kLeftPane].window, kRightButton, 2);
    session.driver->click(session.window.panes[kRightPane].window, kLeftButton, 2);
    // Presses on the main window, outside both panes, count nothing either.
    session.driver->click(session.window.main, kLeftButton, 2);
    // The left pane's presses come last, so that all the others were handled when it counts.
    session.driver->click(session.window.panes[kLeftPane].window, kLeftButton);
    // Seven presses were sent, and only the last was the left button in the left pane, so the left
    // count is 1 and the right count 0. With neither pane passed, the run lasts until time is up.
    EXPECT_EQ(session.result(), 2);
    EXPECT_EQ(pointerWindowState().leftPresses, 1);
    EXPECT_EQ(pointerWindowState().rightPresses, 0);
}

TEST_F(PointerWindowOnX, PanesShowThePressesCountedThenTheirPassedMark) {
    WindowSession session(800, 600);
    ASSERT_TRUE(session.ready());
    EXPECT_TRUE(session.paneShows(kLeftPane, "0 of 2"));
    EXPECT_TRUE(session.paneShows(kRightPane, "0 of 2"));
    session.click(kRightPane, kRightButton);
    EXPECT_TRUE(session.paneShows(kRightPane, "1 of 2"));
    session.click(kRightPane, kRightButton);
    EXPECT_TRUE(session.paneShows(kRightPane, "Passed"));
    // Presses that count nothing change no line.
    session.click(kLeftPane, kRightButton);
    session.click(kLeftPane, kLeftButton);
    EXPECT_TRUE(session.paneShows(kLeftPane, "1 of 2"));
    EXPECT_TRUE(session.paneShows(kRightPane, "Passed"));
    session.click(kLeftPane, kLeftButton);
    EXPECT_EQ(session.result(), 1);
}

TEST_F(PointerWindowOnX, SecondsLeftCountDownUnderTheMainText) {
    WindowSession session(640, 480);
    ASSERT_TRUE(session.ready());
    int seconds = session.secondsLeftShown();
    // The bound of 29 leaves room for time that passes between the opening and this reading. A
    // failure has to stop the test, since the next line waited for is derived from the value:
    // after 30, "Seconds left: 29".
    ASSERT_GE(seconds, 29) << "the window opened 30.5 s before it closes";
    // A whole second, two ticks of 500 ms, later.
    EXPECT_TRUE(session.mainShows("Seconds left: " + std::to_string(seconds - 1)));
    session.click(kLeftPane, kLeftButton, 2);
    session.click(kRightPane, kRightButton, 2);
    EXPECT_EQ(session.result(), 1);
    EXPECT_GE(pointerWindowState().ticks, 2);
}

// The run ends (not the process) when the server goes away while the window is open.
TEST_F(PointerWindowOnX, LostServerEndsTheRunAsNotPassed) {
    WindowSession session(640, 480);
    ASSERT_TRUE(session.ready());
    // Xlib by default exits the process when its connection breaks, so getting as far as the
    // expectation is part of the check. The outcome is the same 2 as for a run out of time.
    session.server.stop();
    EXPECT_EQ(session.result(), 2);
}

TEST_F(PointerWindowOnX, WithoutAServerTheRunFailsWithTheDisplayName) {
    EnvironmentVariable display("DISPLAY");
    struct Case {
        const char* display;  // null: DISPLAY not set
        const char* detail;
    };
    for (Case c : {Case{nullptr, ""}, Case{":4093", ":4093"}}) {
        if (c.display == nullptr) {
            setEnvironmentVariable("DISPLAY", nullptr);
        } else {
            setEnvironmentVariable("DISPLAY", c.display);
        }
        try {
            showPointerWindow();
            ADD_FAILURE() << "a window opened on " << c.detail;
        } catch (const MdaError& error) {
            EXPECT_EQ(error.caption, "Unable to open the pointer test window");
            EXPECT_EQ(error.detail, c.detail);
        }
    }
}

struct GeometryCase {
    int width;
    int height;
    PointerPaneRect left;
    PointerPaneRect right;
    // Distance from the pane's bottom edge up to the top of its text, in font heights: 3 lines of
    // a 13 px font in a 160 px pane put the text at row 160 - 39 = 121.
    int textLines;
};

// Names the case in test listings.
void PrintTo(const GeometryCase& c, std::ostream* out) {
    *out << "width " << c.width;
}

class PointerWindowGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Rows of `pixels` (width w) inside [x0, x1) that hold a black pixel, and the columns that do.
void blackExtent(const std::vector<uint32_t>& pixels, int w, int x0, int x1, int y0, int y1,
                 int& top, int& bottom, int& leftmost, int& rightmost) {
    // The starting values lie beyond every pixel, so the first black one sets all four. If none is
    // found, bottom stays -1, which is how the callers tell that no text has been painted yet.
    top = leftmost = 1 << 30;
    bottom = rightmost = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (pixels[static_cast<size_t>(y) * w + x] == kBlack) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    }
}

TEST_P(PointerWindowGeometry, FullScreenWithPanesInOppositeCorners) {
    const GeometryCase& c = GetParam();
    WindowSession session(c.width, c.height);
    ASSERT_TRUE(session.ready());
    const FoundPointerWindow& window = session.window;
    PointerWindowDriver& driver = *session.driver;

    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, c.width);
    EXPECT_EQ(window.height, c.height);
    EXPECT_TRUE(window.overrideRedirect);
    EXPECT_EQ(window.className, "MousePointerTestData");
    const PointerPaneRect expected[2] = {c.left, c.right};
    for (int i = 0; i < 2; ++i) {
        const PaneWindow& pane = window.panes[i];
        EXPECT_EQ(pane.className, "mousepointerchild");
        EXPECT_EQ(pane.x, expected[i].x) << "pane " << i;
        EXPECT_EQ(pane.y, expected[i].y) << "pane " << i;
        EXPECT_EQ(pane.width, expected[i].width) << "pane " << i;
        EXPECT_EQ(pane.height, expected[i].height) << "pane " << i;
    }

    // Each pane: the neutral picture at its top-left corner, the text k text heights up.
    PointerPicture neutral;
    BitmapResource resource = findBitmapResource(kBitmapNeutral);
    ASSERT_TRUE(decodePaletteBitmap(resource.data, resource.size, neutral));
    int textTop = c.left.height - c.textLines * driver.fontHeight();
    for (int i = 0; i < 2; ++i) {
        const PaneWindow& pane = window.panes[i];
        bool painted = false;
        int top = 0, bottom = 0, leftmost = 0, rightmost = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A window can exist before it has been painted, so the pane is read again every 20 ms
        // until one and the same reading holds both the picture and some text.
        while (!painted && std::chrono::steady_clock::now() < deadline) {
            std::vector<uint32_t> pixels = driver.pixels(pane.window, pane.width, pane.height);
            if (pixels.empty()) {
                break;
            }
            bool pictureShown = true;
            for (int y = 0; y < neutral.height && pictureShown; ++y) {
                for (int x = 0; x < neutral.width; ++x) {
                    // Each buffer is indexed with its own row width: the pane's pixels by
                    // pane.width, the picture's by neutral.width. The break leaves only the inner
                    // loop; pictureShown ends the outer one.
                    if (pixels[static_cast<size_t>(y) * pane.width + x] !=
                        neutral.pixels[static_cast<size_t>(y) * neutral.width + x]) {
                        pictureShown = false;
                        break;
                    }
                }
            }
            // The search starts below the picture, so that black pixels of its own cannot pass for
            // text.
            blackExtent(pixels, pane.width, 0, pane.width, neutral.height, pane.height, top, bottom,
                        leftmost, rightmost);
            painted = pictureShown && bottom >= 0;
            if (!painted) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_TRUE(painted) << "pane " << i;
        EXPECT_GE(top, textTop) << "pane " << i;
        EXPECT_LT(bottom, textTop + driver.fontHeight()) << "pane " << i;
        EXPECT_LE(leftmost, 2) << "pane " << i;  // left-aligned
    }

    // The main text: one line, centred, its top at half the height. The window may still be
    // painting it, so look again until some text is there.
    int top = 0, bottom = -1, leftmost = 0, rightmost = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bottom < 0 && std::chrono::steady_clock::now() < deadline) {
        std::vector<uint32_t> screen = driver.pixels(window.main, c.width, c.height);
        ASSERT_FALSE(screen.empty());
        // Only the rows between the bottom of the left pane and the top of the right one are
        // searched, 160 to 319 on the 640 x 480 screen, so that no pane's text is taken for the
        // main text. Other black text in this band would fail the checks below.
        blackExtent(screen, c.width, 0, c.width, c.left.height, c.right.y, top, bottom, leftmost,
                    rightmost);
        if (bottom < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_GE(bottom, 0) << "main text never painted";
    EXPECT_GE(top, c.height / 2);
    EXPECT_LT(bottom, c.height / 2 + driver.fontHeight());
    // rightmost is the last black column itself, hence the + 1: columns 300 to 339 give a centre
    // of 320.0. The 3 px allow for blank columns at the ends of the text.
    EXPECT_NEAR((leftmost + rightmost + 1) / 2.0, c.width / 2.0, 3.0);

    session.driver->click(window.panes[kLeftPane].window, kLeftButton, 2);
    session.driver->click(window.panes[kRightPane].window, kRightButton, 2);
    EXPECT_EQ(session.result(), 1);
}

// The panes measure a third of the screen at widths 640 and 800 and a fifth at 1280, rounded down:
// 800 / 3 = 266, 1024 / 5 = 204. The left pane starts 30 px in at the top; the right one ends in
// the bottom right corner, so at 800 x 600 it starts at 800 - 266 = 534 and 600 - 200 = 400.
INSTANTIATE_TEST_SUITE_P(
    Widths, PointerWindowGeometry,
    ::testing::Values(GeometryCase{640, 480, {30, 0, 213, 160}, {427, 320, 213, 160}, 3},
                      GeometryCase{800, 600, {30, 0, 266, 200}, {534, 400, 266, 200}, 5},
                      GeometryCase{1280, 1024, {30, 0, 256, 204}, {1024, 820, 256, 204}, 4}),
    [](const auto& info) { return std::to_string(info.param.width); });

// Writes the README's picture of the window when DURIZER_POINTER_SCREENSHOT names a PNG file.
TEST_F(PointerWindowOnX, Screenshot) {
    const char* target = std::getenv("DURIZER_POINTER_SCREENSHOT");
    if (target == nullptr || *target == '\0') {
        GTEST_SKIP() << "set DURIZER_POINTER_SCREENSHOT=FILE.png to write a screenshot";
    }
    WindowSession session(800, 600);
    ASSERT_TRUE(session.ready());
    // One press counted on the left, a passed pane on the right, and the seconds left.
    session.click(kLeftPane, kLeftButton);
    session.click(kRightPane, kRightButton, 2);
    ASSERT_TRUE(session.paneShows(kLeftPane, "1 of 2"));
    ASSERT_TRUE(session.paneShows(kRightPane, "Passed"));
    // xwd dumps the root window, that is the whole screen, and convert turns the dump into a PNG.
    // The window must still be open then, which is why the left pane's last press comes after it.
    std::string command = "xwd -root -silent -display " + session.server.displayName() +
                          " | convert xwd:- png:'" + target + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    session.click(kLeftPane, kLeftButton);
    EXPECT_EQ(session.result(), 1);
}

// Writes the README's pictures of the fault checks (a click stage with its count, the wheel
// stage) into the folder that DURIZER_POINTER_STAGE_SCREENSHOTS names.
TEST_F(PointerWindowOnX, StageScreenshots) {
    const char* folder = std::getenv("DURIZER_POINTER_STAGE_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') {
        GTEST_SKIP() << "set DURIZER_POINTER_STAGE_SCREENSHOTS=DIR to write the screenshots";
    }
    // Asks for 10 clicks with each button and 3 wheel steps; the two zeros put no stage between
    // them. The run is declared before the session that refers to it, so it is destroyed after it.
    PointerStageRun stages(pointerStages(10, 0, 0, 3));
    WindowSession session(800, 600, [&] { return showPointerWindow(&stages); });
    ASSERT_TRUE(session.ready());
    PointerWindowDriver& driver = *session.driver;
    const FoundPointerWindow& window = session.window;
    auto asked = [&](const std::string& text) {
        return driver.waitForText(window.main, window.width / 2 - driver.textWidth(text) / 2,
                                  window.height / 2, text);
    };
    // The pane's offset within the main window serves as a screen position because the main window
    // sits at 0, 0. For the left pane here that gives 30 + 133 = 163 and 0 + 100 = 100.
    auto centre = [&](int pane) {
        return moveTo(window.panes[pane].x + window.panes[pane].width / 2,
                      window.panes[pane].y + window.panes[pane].height / 2);
    };
    auto shoot = [&](const std::string& name) {
        const std::string command = "xwd -root -silent -display " + session.server.displayName() +
                                    " | convert xwd:- png:'" + folder + "/" + name + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    };
    session.click(kLeftPane, kLeftButton, 2);
    session.click(kRightPane, kRightButton, 2);
    ASSERT_TRUE(asked("Click the left button 10 times in the left pane, at your own pace"));
    std::vector<XTestStep> clicks = clickSteps(kLeftButton, 3, 100, 60, 140);
    // XTEST presses land wherever the pointer is, and the presses that passed the panes left it in
    // the right one, so the move has to go first.
    clicks.insert(clicks.begin(), centre(kLeftPane));
    ASSERT_TRUE(playXTest(driver.connection(), clicks));
    // Three of ten clicks leave the stage unfinished, and waiting for the count keeps the
    // screenshot from being taken too early.
    ASSERT_TRUE(session.paneShows(kLeftPane, "3 of 10"));
    shoot("pointer-window-clicks.png");
    clicks = clickSteps(kLeftButton, 7, 140, 60, 140);
    clicks.insert(clicks.begin(), centre(kLeftPane));
    ASSERT_TRUE(playXTest(driver.connection(), clicks));
    ASSERT_TRUE(asked("Click the right button 10 times in the right pane, at your own pace"));
    clicks = clickSteps(kRightButton, 10, 100, 60, 140);
    clicks.insert(clicks.begin(), centre(kRightPane));
    ASSERT_TRUE(playXTest(driver.connection(), clicks));
    ASSERT_TRUE(asked("Roll the wheel 3 steps down"));
    // Button 5 is how X reports a wheel step down. Two steps of the three keep the stage open,
    // with its progress line on the screen for the picture.
    std::vector<XTestStep> steps = clickSteps(5, 2, 100, 10, 140);
    steps.insert(steps.begin(), moveTo(window.width / 2, window.height / 3));
    ASSERT_TRUE(playXTest(driver.connection(), steps));
    const std::string progress = "2 of 3 steps down";
    ASSERT_TRUE(driver.waitForText(window.main, window.width / 2 - driver.textWidth(progress) / 2,
                                   window.height / 2 + 2 * driver.fontHeight(), progress));
    shoot("pointer-window-wheel.png");
    // Escape ends the run in the middle of the wheel stage; with both panes passed the outcome is
    // still 1.
    driver.pressKey(XK_Escape);
    EXPECT_EQ(session.result(), 1);
}

// The corner targets on the screen: the panes make way for them, the next one is filled, the
// others framed, a reached one filled in the passed colour; the panes come back after the
// stage. With DURIZER_POINTER_STAGE_SCREENSHOTS=DIR it also writes the README's picture.
TEST_F(PointerWindowOnX, CornerTargetsReplaceThePanes) {
    PointerStageRun stages(trackingStages(true, 0, false, 0));
    WindowSession session(1000, 800, [&] { return showPointerWindow(&stages); });
    ASSERT_TRUE(session.ready());
    PointerWindowDriver& driver = *session.driver;
    const FoundPointerWindow& window = session.window;
    auto viewable = [&](Window pane) {
        XWindowAttributes attributes{};
        // IsViewable requires the window and all its ancestors to be mapped, so a pane that was
        // unmapped for the targets gives false. A zero return means the attributes could not be
        // read.
        return XGetWindowAttributes(driver.connection(), pane, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    };
    // Waits until the pixel at (x, y) of the main window has this colour.
    auto shows = [&](int x, int y, uint32_t colour) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            const std::vector<uint32_t> pixel = driver.pixels(window.main, x, y, 1, 1);
            if (pixel.size() == 1 && pixel[0] == colour) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    session.click(kLeftPane, kLeftButton, 2);
    session.click(kRightPane, kRightButton, 2);
    const std::string text =
        "Move the pointer into each square in turn: top left, top right, bottom right, bottom left";
    ASSERT_TRUE(driver.waitForText(window.main, window.width / 2 - driver.textWidth(text) / 2,
                                   window.height / 2, text));
    // Targets of 100 px: the top-left one is next, the top-right one waits.
    EXPECT_TRUE(shows(50, 50, kStatus));
    // On the 1000 px wide screen the top right target begins at column 900. Its corner pixel shows
    // the frame's colour, while its middle at 950, 50 is still white because it is not filled.
    EXPECT_TRUE(shows(900, 0, kStatus));
    EXPECT_TRUE(shows(950, 50, kWhite));
    EXPECT_FALSE(viewable(window.panes[kLeftPane].window));
    EXPECT_FALSE(viewable(window.panes[kRightPane].window));
    // From the right pane's middle, where the presses left the pointer, into the first target.
    const int x = window.panes[kRightPane].x + window.panes[kRightPane].width / 2;
    const int y = window.panes[kRightPane].y + window.panes[kRightPane].height / 2;
    ASSERT_TRUE(playXTest(driver.connection(), walkSteps(x, y, 50, 50, 40, 8)));
    // Reaching the first target fills it in the passed colour and makes the top right one next, so
    // the middle of that one turns from white to the status colour.
    EXPECT_TRUE(shows(50, 50, kPassedColour));
    EXPECT_TRUE(shows(950, 50, kStatus));
    if (const char* folder = std::getenv("DURIZER_POINTER_STAGE_SCREENSHOTS")) {
        const std::string command = "xwd -root -silent -display " + session.server.displayName() +
                                    " | convert xwd:- png:'" + folder +
                                    "/pointer-window-corners.png'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    driver.pressKey(XK_Escape);
    EXPECT_EQ(session.result(), 1);
    // The corner stage is the first check, and its count is kept although Escape cut the stage
    // short: one of the four targets. It is read after result(), when the run is over.
    EXPECT_EQ(stages.checks()[0].figures[0], (std::pair<std::string, std::string>{"reached", "1"}));
}

}  // namespace
