// The pointer window's rules (counting, ticks, result, layout, pictures) through a scripted
// backend, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "mouse/bitmaps/bitmap_resources.h"
#include "mouse/pointer_window.h"
#include "support/temporary_directory.h"
#include "text/mda_error.h"
#include "text/translator.h"

namespace {

// Runs the pointer window's logic against a backend that replays a list of steps instead of
// opening a window. showPointerWindow hands the backend a setup and a client; the backend feeds
// presses, ticks and escapes to the client and records what a pane would show. The tests then
// check the returned result, the recordings and pointerWindowState(), which holds the state of the
// latest run. Further tests call the status, time, layout and bitmap functions directly. The
// dictionary and the tick period outlive a single test, so a test that changes one of them puts it
// back.
enum class Step { leftInLeft, rightInRight, rightInLeft, leftInRight, middleInLeft, tick, escape };

// Delivers the scripted presses and ticks, then ticks until the window closes.
class ScriptedBackend : public PointerWindowBackend {
  public:
    std::vector<Step> script;
    bool opens = true;
    std::string failure;

    // The setup of the latest run, kept so that tests can read it afterwards and nextTickTime()
    // can take the period from it.
    PointerWindowSetup setup;
    int ticksDelivered = 0;
    std::vector<int> shownAfterPress;  // the picture a pane would paint first; 0: no repaint
    std::vector<std::string> statusAfterPress;  // the pressed pane's status line
    std::vector<std::string> timeLeft;          // at the start and after every scripted tick
    // True only when a tick or an escape of the script itself closed the window, so any steps
    // after it were not delivered.
    bool closedDuringScript = false;

    // Returns true once the window has closed and false if it could not open. The outcome of the
    // test is not passed back here; showPointerWindow works it out from its own state.
    bool run(const PointerWindowSetup& given, PointerWindowClient& client,
             std::string& failureText) override {
        // Must come before the first tick, because nextTickTime() advances the clock by this
        // setup's period.
        setup = given;
        if (!opens) {
            failureText = failure;
            return false;
        }
        timeLeft.push_back(client.timeLeftText());
        for (Step step : script) {
            if (step == Step::tick || step == Step::escape) {
                // Adds 1 for a tick and 0 for an escape. Counting before the call makes the tick
                // that closes the window part of the total.
                ticksDelivered += step == Step::tick;
                // Both client calls return true when the window has to close. The remaining script
                // is then dropped, as a real window would get no more input.
                if (step == Step::tick ? client.timerTick(nextTickTime())
                                       : client.escapePressed()) {
                    closedDuringScript = true;
                    return true;
                }
                timeLeft.push_back(client.timeLeftText());
                continue;
            }
            bool repaint = press(client, step);
            // The picture is asked for only when the press wants a repaint, so a press that
            // changes nothing is recorded as 0.
            shownAfterPress.push_back(repaint ? client.shownPicture() : 0);
            statusAfterPress.push_back(client.paneStatus(paneOf(step)).text);
        }
        // The limit only stops an endless loop when the time-out rule is broken; a correct window
        // closes at its 61st tick, far below 1000.
        for (int guard = 0; guard < 1000; ++guard) {
            ++ticksDelivered;
            if (client.timerTick(nextTickTime())) {
                return true;
            }
        }
        // ADD_FAILURE rather than FAIL, because FAIL returns without a value and cannot be used in
        // a function returning bool.
        ADD_FAILURE() << "the window never closed";
        return true;
    }

  private:
    // Starts at 0 for each backend, so with a period of 500 the client sees 500, 1000, 1500 and so
    // on.
    uint32_t clock = 0;

    // The input clock at each tick: a period further.
    uint32_t nextTickTime() { return clock += setup.tickMilliseconds; }

    // Meant for press steps only: tick and escape would fall through to the right pane, but run()
    // handles them before it gets here.
    static int paneOf(Step step) {
        return step == Step::leftInLeft || step == Step::rightInLeft || step == Step::middleInLeft
                   ? kLeftPane
                   : kRightPane;
    }

    // Returns the client's answer, which is true when the pressed pane needs a repaint.
    static bool press(PointerWindowClient& client, Step step) {
        switch (step) {
            case Step::leftInLeft:
                return client.buttonPressed(kLeftPane, PointerButton::left);
            case Step::rightInRight:
                return client.buttonPressed(kRightPane, PointerButton::right);
            case Step::rightInLeft:
                return client.buttonPressed(kLeftPane, PointerButton::right);
            case Step::leftInRight:
                return client.buttonPressed(kRightPane, PointerButton::left);
            case Step::middleInLeft:
                return client.buttonPressed(kLeftPane, PointerButton::other);
            default:
                return false;
        }
    }
};

struct ScriptCase {
    const char* name;
    std::vector<Step> script;
    // 1 when both panes passed, 3 when only the left one did, and 2 whenever the left pane did not
    // pass, even if the right one did.
    int result;
    int leftPresses;
    int rightPresses;
    int ticksToClose;  // ticks the backend delivered, the closing one included
};

// Names the case in test listings.
void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

using S = Step;

class PointerWindowScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PointerWindowScript, CountsPressesAndClosesByTheTickRule) {
    const ScriptCase& c = GetParam();
    ScriptedBackend backend;
    backend.script = c.script;
    EXPECT_EQ(showPointerWindow(backend), c.result);
    const PointerWindowState& state = pointerWindowState();
    EXPECT_EQ(state.leftPresses, c.leftPresses);
    EXPECT_EQ(state.rightPresses, c.rightPresses);
    // A pane passes at its second correct press and stays passed: in MorePressesThanNeeded the
    // left count goes on to 3.
    EXPECT_EQ(state.leftPassed, c.leftPresses >= 2);
    EXPECT_EQ(state.rightPassed, c.rightPresses >= 2);
    // Passing does not close the window by itself, the next tick does. SpreadOverTicks has three
    // scripted ticks before its last press, so the backend delivers a fourth one to close it.
    EXPECT_EQ(backend.ticksDelivered, c.ticksToClose);
    EXPECT_EQ(state.escaped, std::count(c.script.begin(), c.script.end(), S::escape) > 0);
}

// The first number after each script is the result, followed by the left presses, the right
// presses and the delivered ticks. An escape needs no further tick, so EscapeAtOnce expects 0
// ticks, and its two presses after the escape are never delivered.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PointerWindowScript,
    ::testing::Values(
        // Passing closes the window at the first tick after both panes passed.
        ScriptCase{"LeftThenRight",
                   {S::leftInLeft, S::leftInLeft, S::rightInRight, S::rightInRight},
                   1,
                   2,
                   2,
                   1},
        ScriptCase{"RightThenLeft",
                   {S::rightInRight, S::rightInRight, S::leftInLeft, S::leftInLeft},
                   1,
                   2,
                   2,
                   1},
        ScriptCase{"Interleaved",
                   {S::leftInLeft, S::rightInRight, S::rightInRight, S::leftInLeft},
                   1,
                   2,
                   2,
                   1},
        // No time limit between two presses: ticks in between only count.
        ScriptCase{"SpreadOverTicks",
                   {S::leftInLeft, S::tick, S::tick, S::leftInLeft, S::rightInRight, S::tick,
                    S::rightInRight},
                   1,
                   2,
                   2,
                   4},
        ScriptCase{"MorePressesThanNeeded",
                   {S::leftInLeft, S::leftInLeft, S::leftInLeft, S::rightInRight, S::rightInRight},
                   1,
                   3,
                   2,
                   1},
        // Without success the window closes at the 61st tick.
        ScriptCase{"OnePressEach", {S::leftInLeft, S::rightInRight}, 2, 1, 1, 61},
        ScriptCase{"NothingPressed", {}, 2, 0, 0, 61},
        ScriptCase{"RightPaneOnly", {S::rightInRight, S::rightInRight}, 2, 0, 2, 61},
        ScriptCase{"LeftPaneOnly", {S::leftInLeft, S::leftInLeft}, 3, 2, 0, 61},
        ScriptCase{"WrongPanes",
                   {S::rightInLeft, S::rightInLeft, S::leftInRight, S::leftInRight},
                   2,
                   0,
                   0,
                   61},
        ScriptCase{"OtherButton", {S::middleInLeft, S::middleInLeft}, 2, 0, 0, 61},
        // Escape closes at once, with the result the time-out would have given.
        ScriptCase{"EscapeAtOnce", {S::escape, S::leftInLeft, S::leftInLeft}, 2, 0, 0, 0},
        ScriptCase{"EscapeWithTheRightPanePassed",
                   {S::rightInRight, S::rightInRight, S::tick, S::escape},
                   2,
                   0,
                   2,
                   1},
        ScriptCase{"EscapeWithTheLeftPanePassed",
                   {S::leftInLeft, S::leftInLeft, S::tick, S::tick, S::escape},
                   3,
                   2,
                   0,
                   2},
        ScriptCase{"EscapeAfterBothPassed",
                   {S::leftInLeft, S::leftInLeft, S::rightInRight, S::rightInRight, S::escape},
                   1,
                   2,
                   2,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerWindowRules, PressAfterTheTimeOutComesTooLate) {
    ScriptedBackend backend;
    backend.script = {S::leftInLeft, S::leftInLeft, S::rightInRight};
    // Exactly as many ticks as the time-out takes: the 61st closes the window, so the last right
    // press is not delivered and the right pane stays at 1. With only the left pane passed the
    // result is 3.
    backend.script.insert(backend.script.end(), 61, S::tick);
    backend.script.push_back(S::rightInRight);
    EXPECT_EQ(showPointerWindow(backend), 3);
    EXPECT_TRUE(backend.closedDuringScript);
    EXPECT_EQ(backend.ticksDelivered, 61);
    EXPECT_EQ(pointerWindowState().rightPresses, 1);
}

TEST(PointerWindowRules, PressedPaneRepaintsWithItsHighlightedPicture) {
    ScriptedBackend backend;
    // Each pane gets its own button and then the wrong one. The wrong button asks for no repaint,
    // hence the 0 after each picture.
    backend.script = {S::leftInLeft, S::rightInLeft, S::rightInRight, S::leftInRight};
    showPointerWindow(backend);
    EXPECT_EQ(backend.shownAfterPress,
              (std::vector<int>{kBitmapLeftPressed, 0, kBitmapRightPressed, 0}));
}

TEST(PointerWindowRules, StatusLinesFollowThePressesAndTheTicks) {
    ScriptedBackend backend;
    // The wrong button in the second step leaves the left pane at \"1 of 2\". Only ticks add a
    // time text, so three ticks plus the opening give four entries.
    backend.script = {S::leftInLeft,   S::rightInLeft, S::tick, S::leftInLeft,
                      S::rightInRight, S::tick,        S::tick};
    showPointerWindow(backend);
    EXPECT_EQ(backend.statusAfterPress,
              (std::vector<std::string>{"1 of 2", "1 of 2", "Passed", "1 of 2"}));
    // 61 ticks of 500 ms: the window closes 30.5 s after it opened.
    EXPECT_EQ(backend.timeLeft, (std::vector<std::string>{"Seconds left: 30", "Seconds left: 30",
                                                          "Seconds left: 29", "Seconds left: 29"}));
}

TEST(PointerWindowRules, PaneStatusCountsUpToItsPassedMark) {
    PointerWindowState state;
    EXPECT_EQ(pointerPaneStatus(state, kLeftPane).text, "0 of 2");
    EXPECT_FALSE(pointerPaneStatus(state, kLeftPane).passed);
    state.rightPresses = 1;
    EXPECT_EQ(pointerPaneStatus(state, kRightPane).text, "1 of 2");
    // Count and mark are separate fields, and this test sets both by hand. The mark decides the
    // text: StatusTextsAreTranslated sets only the mark, leaves the count at its start value and
    // still gets the passed text.
    state.leftPresses = 3;
    state.leftPassed = true;
    EXPECT_EQ(pointerPaneStatus(state, kLeftPane).text, "Passed");
    EXPECT_TRUE(pointerPaneStatus(state, kLeftPane).passed);
    EXPECT_FALSE(pointerPaneStatus(state, kRightPane).passed);
}

TEST(PointerWindowRules, SecondsLeftCountTheTicksStillToCome) {
    struct Case {
        int ticks;
        uint32_t period;
        int seconds;
    };
    // The expected value is (61 - ticks) * period / 1000, rounded down. Two ticks of 500 ms leave
    // 59 * 500 = 29500 ms, so 29; after 60 ticks 500 ms remain, which shows as 0. At 50 ms, 41
    // ticks leave 20 * 50 = 1000 ms, so 1.
    for (Case c : {Case{0, 500, 30}, Case{1, 500, 30}, Case{2, 500, 29}, Case{59, 500, 1},
                   Case{60, 500, 0}, Case{0, 50, 3}, Case{41, 50, 1}, Case{0, 1000, 61}}) {
        PointerWindowState state;
        state.ticks = c.ticks;
        EXPECT_EQ(pointerSecondsLeft(state, c.period), c.seconds)
            << c.ticks << " ticks of " << c.period << " ms";
    }
}

// The example German dictionary has every status text, and a dictionary cannot give the
// status lines a format that takes other arguments than their numbers.
TEST(PointerWindowRules, StatusTextsAreTranslated) {
    std::filesystem::path previous = std::filesystem::current_path();
    // The dictionary is looked up from the working directory, so the test moves there for the load
    // and goes back right after it.
    std::filesystem::current_path(std::string(DURIZER_SOURCE_DIR) + "/examples");
    startTranslator("de");
    loadDictionary("durizer");
    std::filesystem::current_path(previous);
    PointerWindowState state;
    state.rightPresses = 1;
    state.leftPassed = true;
    EXPECT_EQ(pointerPaneStatus(state, kRightPane).text, "1 von 2");
    EXPECT_EQ(pointerPaneStatus(state, kLeftPane).text, "Bestanden");
    EXPECT_EQ(pointerTimeLeftText(state, 500), "Noch 30 Sekunden");

    // Each text would make a printf-style call read or write wrong arguments, or drop the numbers:
    // %s and %ld expect another type, %n writes through a pointer, %*d takes an extra int, and a
    // third %d has no value. The English text must appear instead.
    for (const char* unsafe : {"%s von %d", "%d von %s", "keine Zahl", "%d von %d von %d",
                               "%n%d von %d", "%ld von %d", "%*d von %d"}) {
        ScopedWorkDir work;
        // The same value goes under both keys, so each bad format is tried on the pane status with
        // its two numbers and on the time line with its one.
        work.write("durizer.yy.xml", std::string("<texts><t><key>%d of %d</key><value>") + unsafe +
                                         "</value></t><t><key>Seconds left: %d</key><value>" +
                                         unsafe + "</value></t></texts>");
        startTranslator("yy");
        loadDictionary("durizer");
        EXPECT_EQ(pointerPaneStatus(state, kRightPane).text, "1 of 2") << unsafe;
        EXPECT_EQ(pointerTimeLeftText(state, 500), "Seconds left: 30") << unsafe;
    }
    // Other tests in this process compare English texts, so the dictionary loaded here must not
    // stay active.
    resetTranslatorForTesting();
}

TEST(PointerWindowRules, EveryRunStartsFromAFreshState) {
    ScriptedBackend first;
    first.script = {S::leftInLeft, S::leftInLeft, S::rightInRight, S::rightInRight};
    // The first run has to pass fully, since the second can only prove a reset if there are
    // presses and passed marks to clear.
    ASSERT_EQ(showPointerWindow(first), 1);

    ScriptedBackend second;
    second.script = {S::rightInRight};
    EXPECT_EQ(showPointerWindow(second), 2);
    EXPECT_EQ(pointerWindowState().leftPresses, 0);
    EXPECT_EQ(pointerWindowState().rightPresses, 1);
    // 60 although 61 ticks were delivered: the tick that closes the window is not added to the
    // count.
    EXPECT_EQ(pointerWindowState().ticks, 60);
}

TEST(PointerWindowRules, SetupCarriesNamesTextsAndPictures) {
    ScriptedBackend backend;
    showPointerWindow(backend);
    const PointerWindowSetup& setup = backend.setup;
    EXPECT_EQ(setup.mainClass, "MousePointerTestData");
    EXPECT_EQ(setup.paneClass, "mousepointerchild");
    EXPECT_EQ(setup.mainText,
              "Move the cursor to each mouse and click the designated button. Press OK to begin "
              "testing.");
    EXPECT_EQ(setup.paneTexts[kLeftPane], "Click Left Button");
    EXPECT_EQ(setup.paneTexts[kRightPane], "Click Right Button");
    EXPECT_EQ(setup.neutralPicture, kBitmapNeutral);
    EXPECT_EQ(setup.tickMilliseconds, 500u);
    EXPECT_EQ(setup.flashMilliseconds, 100u);
    // ASSERT rather than EXPECT, because the loop below indexes three entries and must not run on
    // a shorter list.
    ASSERT_EQ(setup.pictures.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The pictures are expected in the order of their resource ids: 800, 801, 802.
        EXPECT_EQ(setup.pictures[i].id, 800 + static_cast<int>(i));
        EXPECT_EQ(setup.pictures[i].width, 91);
        EXPECT_EQ(setup.pictures[i].height, 85);
    }
}

TEST(PointerWindowRules, TickSeamChangesOnlyThePeriod) {
    // Has to be set before showPointerWindow, which puts the period into the setup it hands to the
    // backend.
    pointer_window_testing::setTickMilliseconds(20);
    ScriptedBackend shortened;
    showPointerWindow(shortened);
    // 0 removes the override, as the second run shows by getting 500 again. It also keeps the
    // short period out of later tests.
    pointer_window_testing::setTickMilliseconds(0);
    ScriptedBackend product;
    showPointerWindow(product);

    EXPECT_EQ(shortened.setup.tickMilliseconds, 20u);
    // The time-out is counted in ticks, not in milliseconds, so a shorter period ends the window
    // sooner but after the same 61 ticks.
    EXPECT_EQ(shortened.ticksDelivered, 61);
    EXPECT_EQ(product.setup.tickMilliseconds, 500u);
    EXPECT_EQ(product.ticksDelivered, 61);
}

// When the backend returns false, showPointerWindow throws an MdaError whose detail is the
// backend's failure text, unchanged.
TEST(PointerWindowRules, NoWindowIsAnErrorNamingTheDisplay) {
    ScriptedBackend backend;
    backend.opens = false;
    backend.failure = ":57";
    try {
        showPointerWindow(backend);
        // Reached only if nothing was thrown. Without it the test would pass silently in that
        // case.
        FAIL() << "no error";
    } catch (const MdaError& error) {
        EXPECT_EQ(error.caption, "Unable to open the pointer test window");
        EXPECT_EQ(error.detail, ":57");
    }
}

// The screen width selects the divisor and the number of text lines, while width and height are
// those of the area the panes are placed in.
struct LayoutCase {
    int screenWidth;
    int width;
    int height;
    PointerPaneRect left;
    PointerPaneRect right;
    int textLines;
};

// Names the case in test listings.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << "width " << c.screenWidth;
}

class PointerPaneLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PointerPaneLayout, PanesAndTextFollowTheScreenWidth) {
    const LayoutCase& c = GetParam();
    PointerPaneRect panes[2];
    // Pane sizes are the area divided by 3 below a screen width of 1024 and by 5 from there on,
    // rounded down. The left pane sits at 30,0 and the right one in the bottom right corner: for
    // 640 x 480 that is 213 x 160 at 640 - 213 = 427 and 480 - 160 = 320.
    layoutPointerPanes(c.screenWidth, c.width, c.height, panes);
    auto same = [](const PointerPaneRect& a, const PointerPaneRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    EXPECT_TRUE(same(panes[kLeftPane], c.left))
        << panes[kLeftPane].x << "," << panes[kLeftPane].y << " " << panes[kLeftPane].width << "x"
        << panes[kLeftPane].height;
    EXPECT_TRUE(same(panes[kRightPane], c.right))
        << panes[kRightPane].x << "," << panes[kRightPane].y << " " << panes[kRightPane].width
        << "x" << panes[kRightPane].height;
    EXPECT_EQ(pointerPaneTextLines(c.screenWidth), c.textLines);
}

// The widths sit on both sides of each limit. The text lines go from 3 to 5 at 800 and to 4 at
// 1024, but the divisor changes only at 1024, so 799 and 800 get panes of the same size.
INSTANTIATE_TEST_SUITE_P(
    Widths, PointerPaneLayout,
    ::testing::Values(LayoutCase{640, 640, 480, {30, 0, 213, 160}, {427, 320, 213, 160}, 3},
                      LayoutCase{799, 799, 600, {30, 0, 266, 200}, {533, 400, 266, 200}, 3},
                      LayoutCase{800, 800, 600, {30, 0, 266, 200}, {534, 400, 266, 200}, 5},
                      LayoutCase{1023, 1023, 768, {30, 0, 341, 256}, {682, 512, 341, 256}, 5},
                      LayoutCase{1024, 1024, 768, {30, 0, 204, 153}, {820, 615, 204, 153}, 4},
                      LayoutCase{1280, 1280, 1024, {30, 0, 256, 204}, {1024, 820, 256, 204}, 4},
                      // The divisor follows the screen, the sizes the client area.
                      LayoutCase{1280, 900, 700, {30, 0, 180, 140}, {720, 560, 180, 140}, 4}));

// The three pictures: same mouse, with the left, no or the right button lit.
TEST(PointerBitmaps, PicturesDifferOnlyInTheirHighlightedButton) {
    PointerPicture pictures[3];
    for (int i = 0; i < 3; ++i) {
        BitmapResource resource = findBitmapResource(800 + i);
        // Stops the test before a missing resource is decoded or its bytes are read.
        ASSERT_NE(resource.data, nullptr);
        ASSERT_TRUE(decodePaletteBitmap(resource.data, resource.size, pictures[i]));
        ASSERT_EQ(pictures[i].width, 91);
        ASSERT_EQ(pictures[i].height, 85);
        // Byte 28 of a BMP file is the low byte of its bits per pixel: 14 bytes of file header
        // plus 14 into the info header.
        EXPECT_EQ(resource.data[28], 8) << "bits per pixel of " << 800 + i;
    }
    // Counts differing pixels in the columns from `from` up to but not including `to`, over all 85
    // rows. The pixels are stored row by row, 91 to a row.
    auto differs = [&](const PointerPicture& a, const PointerPicture& b, int from, int to) {
        int count = 0;
        for (int y = 0; y < 85; ++y) {
            for (int x = from; x < to; ++x) {
                count += a.pixels[y * 91 + x] != b.pixels[y * 91 + x];
            }
        }
        return count;
    };
    const PointerPicture& left = pictures[0];
    const PointerPicture& neutral = pictures[1];
    const PointerPicture& right = pictures[2];
    // Each highlight must change its own half clearly and leave the other half identical. Column
    // 45, the middle of the 91, belongs to neither range and is not compared.
    EXPECT_GT(differs(left, neutral, 0, 45), 200);
    EXPECT_EQ(differs(left, neutral, 46, 91), 0);
    EXPECT_GT(differs(right, neutral, 46, 91), 200);
    EXPECT_EQ(differs(right, neutral, 0, 45), 0);
    // The id just after the last picture has no resource, and a lookup that fails gives null data.
    EXPECT_EQ(findBitmapResource(803).data, nullptr);
}

// A well-formed 2 x 2 picture, bottom-up, two palette entries.
std::vector<unsigned char> smallBitmap() {
    // 14 bytes of file header, 40 of info header and 8 of palette put the pixels at offset 62.
    // Rows are padded to 4 bytes, so two rows end at 70, the file size. The offsets in the
    // BrokenBitmap cases count into these bytes and must follow any change here.
    std::vector<unsigned char> b = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,   // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,  // size, 2 x 2, 1 plane,
                                                          // 8 bpp
        0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  // 2 colours
        0x30, 0x20, 0x10, 0, 0xff, 0xff, 0xff, 0,  // palette (blue first)
        1, 0, 0, 0,                                // bottom row
        0, 1, 0, 0};                               // top row
    return b;
}

TEST(PointerBitmaps, DecodesBottomUpRowsThroughThePalette) {
    std::vector<unsigned char> data = smallBitmap();
    PointerPicture picture;
    ASSERT_TRUE(decodePaletteBitmap(data.data(), data.size(), picture));
    // The top row comes first although the file stores it last: its indexes 0, 1 give 0x102030,
    // 0xffffff. The palette bytes 0x30, 0x20, 0x10 are blue, green, red and become 0x102030.
    EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0x102030, 0xffffff, 0xffffff, 0x102030}));
}

struct BrokenBitmap {
    const char* name;
    size_t offset;  // byte to change; SIZE_MAX: cut the data to `value` bytes
    unsigned char value;
};

// Names the case in test listings.
void PrintTo(const BrokenBitmap& c, std::ostream* out) {
    *out << c.name;
}

class PointerBitmapRejects : public ::testing::TestWithParam<BrokenBitmap> {};

TEST_P(PointerBitmapRejects, MalformedDataLeavesThePictureAlone) {
    std::vector<unsigned char> data = smallBitmap();
    const BrokenBitmap& c = GetParam();
    // SIZE_MAX can never be a real offset, so it is free to mark the cases that shorten the data.
    if (c.offset == SIZE_MAX) {
        data.resize(c.value);
    } else {
        data[c.offset] = c.value;
    }
    PointerPicture picture;
    // A value the bitmap does not have, its width being 2. If the decoder wrote to the picture
    // before it found the fault, the 7 would be gone.
    picture.width = 7;
    EXPECT_FALSE(decodePaletteBitmap(data.data(), data.size(), picture));
    EXPECT_EQ(picture.width, 7);
}

// Each case breaks one thing. Pixels starting at 66 would need 66 + 8 = 74 of the 70 bytes; 0x10
// in byte 15 makes the info header 4096 + 40 bytes long; 2 in byte 47 makes 512 + 2 colours; index
// 2 is one past the two palette entries. The cut to 68 removes only the padding of the top row and
// must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerBitmapRejects,
    ::testing::Values(BrokenBitmap{"NotBmp", 0, 'X'}, BrokenBitmap{"TrueColour", 28, 24},
                      BrokenBitmap{"Compressed", 30, 1}, BrokenBitmap{"PixelsPastTheEnd", 10, 66},
                      BrokenBitmap{"HugeInfoHeader", 15, 0x10},
                      BrokenBitmap{"PaletteIndexTooLarge", 62, 2},
                      BrokenBitmap{"TooManyColours", 47, 2}, BrokenBitmap{"ZeroWidth", 18, 0},
                      BrokenBitmap{"CutInThePixels", SIZE_MAX, 68},
                      BrokenBitmap{"CutInTheHeader", SIZE_MAX, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
