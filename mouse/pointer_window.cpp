/*
 * Runs the mouse button test in a window whose drawing and events belong to a backend, while the
 * rules for presses, time and results stay here. showPointerWindow resets one shared state, builds
 * the texts and pictures, and hands the backend a rules object that it calls back for input, ticks
 * and contents until the window closes; the result is then read from the state. Two correct
 * presses pass a pane, and once both have passed, a tick either closes the window or hands it to
 * the optional stages. A small bitmap decoder supplies the pictures.
 */
#include "mouse/pointer_window.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "mouse/bitmaps/bitmap_resources.h"
#include "mouse/pointer_stage_run.h"
#include "runtime/debug_log.h"
#include "text/format_text.h"
#include "text/mda_error.h"
#include "text/translator.h"

namespace {

constexpr const char* kMainClass = "MousePointerTestData";
constexpr const char* kPaneClass = "mousepointerchild";
constexpr uint32_t kTickMilliseconds = 500;
constexpr uint32_t kFlashMilliseconds = 100;
// The panes share their tick limit with the stage run, so pointerSecondsLeft can serve the tick
// counts of both.
constexpr int kMaxTicks = PointerStageRun::kTicks;
constexpr int kPressesToPass = 2;
constexpr int kPaneMargin = 30;  // the left pane keeps clear of the screen's left edge
// Bounds each side of a picture, so the products of sides in the decoder stay small and a damaged
// header cannot ask for a huge buffer.
constexpr int kMaxBitmapSide = 4096;

// 0 means no override, so a tick length of 0 cannot be set; a null backend likewise selects the
// system's. The backend pointer is not owned and must stay valid while a window uses it.
std::atomic<uint32_t> tickOverride{0};
std::atomic<PointerWindowBackend*> backendOverride{nullptr};

// Shared by all runs and reset when a window is shown, so the state of the last run can still be
// read after it closes.
PointerWindowState theState;

uint32_t readLittle16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

// The lowest byte comes first: 28 00 00 00 reads as 0x28, or 40. The top byte is cast before its
// shift because a value of 0x80 or more would otherwise move into the sign bit of an int.
uint32_t readLittle32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool sameStatus(const PointerPaneStatus& a, const PointerPaneStatus& b) {
    return a.text == b.text && a.passed == b.passed;
}

bool sameTargets(const std::vector<PointerTarget>& a, const std::vector<PointerTarget>& b) {
    // The form of std::equal with both ends also compares the lengths, so lists of different sizes
    // count as different instead of being read past the shorter one's end.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const PointerTarget& x, const PointerTarget& y) {
            return x.state == y.state && x.rect.x == y.rect.x && x.rect.y == y.rect.y &&
                   x.rect.width == y.rect.width && x.rect.height == y.rect.height;
        });
}

// The window's side of the backend: every decision goes through the rules below. After the
// panes have passed, the stages (if any) take over the window, one after the other.
class PointerWindowRules : public PointerWindowClient {
  public:
    // The first snapshot comes from panesView, which reads state and setup. Those members must
    // therefore stay declared before shown, because members are initialised in order of
    // declaration.
    PointerWindowRules(PointerWindowState& state, const PointerWindowSetup& setup,
                       PointerStageRun* stages)
        : state(state), setup(setup), stages(stages), shown(panesView()) {}

    void layoutPanes(int screenWidth, int width, int height,
                     PointerPaneRect panes[2]) const override {
        layoutPointerPanes(screenWidth, width, height, panes);
        // The stages learn the size of their area here, which is possible in a const method
        // because only the object behind the pointer changes.
        if (stages != nullptr) {
            stages->setArea(width, height);
        }
    }
    int paneTextLines(int screenWidth) const override { return pointerPaneTextLines(screenWidth); }
    int shownPicture() const override { return state.shownBitmap; }
    std::string mainText() const override { return view().mainText; }
    std::string paneText(int pane) const override { return view().paneTexts[pane]; }
    PointerPaneStatus paneStatus(int pane) const override { return view().paneStatus[pane]; }
    int paneBar(int pane) const override { return view().paneBar[pane]; }
    std::string timeLeftText() const override {
        return pointerTimeLeftText(inStages() ? stages->ticks() : state.ticks,
                                   setup.tickMilliseconds);
    }
    std::string progressText() const override { return view().progress; }
    std::string noticeText() const override { return view().notice; }
    std::vector<PointerTarget> targets() const override { return view().targets; }
    void windowOpened(uint32_t now) override {
        if (stages != nullptr) {
            stages->opened(now);
        }
    }
    void sourceNamed(int source, const std::string& name, const std::string& node) override {
        if (stages != nullptr) {
            stages->named(source, {name, node});
        }
    }
    bool buttonPressed(int pane, PointerButton button) override {
        // The panes' count is over once they have passed and the stages run. A press whose
        // device must be known counts from the device's report instead.
        return !inStages() && !checksSource() && countPointerPress(state, pane, button);
    }
    void inputEvent(const PointerInputEvent& event) override {
        if (stages == nullptr) {
            return;
        }
        // The stage run gets each event first, whatever happens to the press afterwards. A press
        // goes on to the panes only if the run lets it count, a source check is set, the stages
        // have not begun and it lies in a pane. buttonPressed refuses presses under a source
        // check, so none is counted twice.
        const bool counts = stages->input(event);
        if (counts && checksSource() && !stages->begun() && event.kind == PointerInputKind::press &&
            event.pane >= 0 && countPointerPress(state, event.pane, buttonOf(event.button))) {
            // countPointerPress returned true, so the pane is one of the two and the index is
            // valid. The mark waits for the next takeRepaint.
            flash[event.pane] = true;
        }
    }
    // Returning true ends the window. Running stages decide for themselves; otherwise the passed
    // panes must be checked for waiting stages before pointerTimerTick, which would return true
    // for them and close the window before the first stage.
    bool timerTick(uint32_t now) override {
        if (inStages()) {
            return stages->tick(now);
        }
        if (state.leftPassed && state.rightPassed && stages != nullptr && !stages->empty()) {
            stages->begin(now);
            // Pane repaints from here on show the plain picture.
            state.shownBitmap = setup.neutralPicture;
            return false;
        }
        return pointerTimerTick(state);
    }
    bool escapePressed() override {
        // The stage run is told first, then the state records the escape as well, and the window
        // closes in either case.
        if (inStages()) {
            stages->escape();
        }
        return pointerEscapePressed(state);
    }
    // Compares the present view with the one from the last call and then stores it, so asking uses
    // up the differences: a second call with nothing new in between asks for no repaint. The
    // backend must therefore act on each answer.
    PointerRepaint takeRepaint() override {
        PointerStageView now = view();
        PointerRepaint repaint;
        // The panes repaint themselves as they did before there were stages.
        if (stages != nullptr && stages->begun()) {
            repaint.mainLines = now.mainText != shown.mainText || now.progress != shown.progress;
            for (int pane : {kLeftPane, kRightPane}) {
                repaint.panes[pane] = now.paneTexts[pane] != shown.paneTexts[pane];
                repaint.paneStatus[pane] =
                    !sameStatus(now.paneStatus[pane], shown.paneStatus[pane]) ||
                    now.paneBar[pane] != shown.paneBar[pane];
            }
        }
        // Notices and targets are compared before the stages too, since a notice can appear while
        // the panes are still counting.
        repaint.mainLines = repaint.mainLines || now.notice != shown.notice;
        repaint.targets = !sameTargets(now.targets, shown.targets);
        for (int pane : {kLeftPane, kRightPane}) {
            // A pane that counted a press from a device report is repainted even if its text is
            // the same, and the mark is cleared so that it happens once.
            repaint.panes[pane] = repaint.panes[pane] || flash[pane];
            flash[pane] = false;
        }
        shown = std::move(now);
        return repaint;
    }

  private:
    bool inStages() const { return stages != nullptr && stages->active(); }
    bool checksSource() const { return stages != nullptr && stages->sourceCheck() != nullptr; }

    static PointerButton buttonOf(int number) {
        return number == kPointerButtonLeft    ? PointerButton::left
               : number == kPointerButtonRight ? PointerButton::right
                                               : PointerButton::other;
    }

    PointerStageView panesView() const {
        PointerStageView view;
        view.mainText = setup.mainText;
        for (int pane : {kLeftPane, kRightPane}) {
            view.paneTexts[pane] = setup.paneTexts[pane];
            view.paneStatus[pane] = pointerPaneStatus(state, pane);
        }
        return view;
    }

    PointerStageView view() const {
        // Outside the stages the view comes from the panes' state, and only the notice is taken
        // from the stage run.
        if (!inStages()) {
            PointerStageView view = panesView();
            if (stages != nullptr) {
                view.notice = stages->notice();
            }
            return view;
        }
        PointerStageView view = stages->view();
        for (int pane : {kLeftPane, kRightPane}) {
            // A pane text left empty by the stage run falls back to the usual one, so a stage need
            // not set texts it does not change.
            if (view.paneTexts[pane].empty()) {
                view.paneTexts[pane] = setup.paneTexts[pane];
            }
        }
        return view;
    }

    PointerWindowState& state;
    const PointerWindowSetup& setup;
    PointerStageRun* stages;
    PointerStageView shown;          // what the window showed when the backend last asked
    bool flash[2] = {false, false};  // a pane counted a device's press
};

PointerWindowSetup windowSetup() {
    PointerWindowSetup setup;
    setup.mainClass = kMainClass;
    setup.paneClass = kPaneClass;
    setup.mainText = translate(
        "Move the cursor to each mouse and click the designated button. Press OK to begin "
        "testing.");
    setup.paneTexts[kLeftPane] = translate("Click Left Button");
    setup.paneTexts[kRightPane] = translate("Click Right Button");
    for (int id : {kBitmapLeftPressed, kBitmapNeutral, kBitmapRightPressed}) {
        BitmapResource resource = findBitmapResource(id);
        PointerPicture picture;
        // A picture that is missing or cannot be decoded is skipped without an error, so the list
        // may hold fewer than three; pictures are told apart by id, not by position.
        if (resource.data != nullptr &&
            decodePaletteBitmap(resource.data, resource.size, picture)) {
            picture.id = id;
            setup.pictures.push_back(std::move(picture));
        }
    }
    setup.neutralPicture = kBitmapNeutral;
    uint32_t tick = tickOverride.load();
    setup.tickMilliseconds = tick != 0 ? tick : kTickMilliseconds;
    setup.flashMilliseconds = kFlashMilliseconds;
    return setup;
}

}  // namespace

PointerWindowState& pointerWindowState() {
    return theState;
}

// The screen's width picks the divisor, while the given area sets the size. For a screen and area
// of 1920 x 1080 the divisor is 5 and each pane is 384 x 216, the left one at (30, 0) and the
// right one at (1536, 864), flush with the bottom-right corner.
void layoutPointerPanes(int screenWidth, int width, int height, PointerPaneRect panes[2]) {
    int divisor = screenWidth < 1024 ? 3 : 5;
    int paneWidth = width / divisor;
    int paneHeight = height / divisor;
    panes[kLeftPane] = {kPaneMargin, 0, paneWidth, paneHeight};
    panes[kRightPane] = {width - paneWidth, height - paneHeight, paneWidth, paneHeight};
}

// The number does not grow steadily with the width: below 800 it is 3, from 800 to 1023 it is 5,
// and from 1024 on it is 4.
int pointerPaneTextLines(int screenWidth) {
    if (screenWidth < 800) {
        return 3;
    }
    return screenWidth < 1024 ? 5 : 4;
}

// Returns true only for the designated button in its own pane; any other press leaves the state
// untouched. Presses beyond the second still change the picture and count up, but passing is never
// taken back here.
bool countPointerPress(PointerWindowState& state, int pane, PointerButton button) {
    if (pane == kLeftPane && button == PointerButton::left) {
        state.shownBitmap = kBitmapLeftPressed;
        if (++state.leftPresses >= kPressesToPass) {
            state.leftPassed = true;
        }
        return true;
    }
    if (pane == kRightPane && button == PointerButton::right) {
        state.shownBitmap = kBitmapRightPressed;
        if (++state.rightPresses >= kPressesToPass) {
            state.rightPassed = true;
        }
        return true;
    }
    return false;
}

// Passing is looked at before the limit, and the window closes at a tick, not at the press itself.
// The tick that finds the limit already reached closes the window without being counted.
bool pointerTimerTick(PointerWindowState& state) {
    if (state.leftPassed && state.rightPassed) {
        return true;
    }
    if (state.ticks >= kMaxTicks) {
        return true;
    }
    ++state.ticks;
    return false;
}

bool pointerEscapePressed(PointerWindowState& state) {
    state.escaped = true;
    return true;
}

PointerPaneStatus pointerPaneStatus(const PointerWindowState& state, int pane) {
    bool passed = pane == kLeftPane ? state.leftPassed : state.rightPassed;
    if (passed) {
        return {translate("Passed"), true};
    }
    int presses = pane == kLeftPane ? state.leftPresses : state.rightPresses;
    std::string format = translatedFormat("%d of %d", FormatArgument::decimalNumber, 2);
    return {formatText(format.c_str(), presses, kPressesToPass), false};
}

// The window closes at the tick after the last counted one; whole seconds, rounded down.
int pointerSecondsLeft(int ticks, uint32_t tickMilliseconds) {
    // The extra 1 is that closing tick. At the limit one tick is left, and with 500 ms ticks 1 x
    // 500 / 1000 shows as 0 seconds. Counts past the limit are held at 0.
    int64_t ticksLeft = std::max(kMaxTicks + 1 - ticks, 0);
    return static_cast<int>(ticksLeft * tickMilliseconds / 1000);
}

int pointerSecondsLeft(const PointerWindowState& state, uint32_t tickMilliseconds) {
    return pointerSecondsLeft(state.ticks, tickMilliseconds);
}

std::string pointerTimeLeftText(int ticks, uint32_t tickMilliseconds) {
    std::string format = translatedFormat("Seconds left: %d", FormatArgument::decimalNumber);
    return formatText(format.c_str(), pointerSecondsLeft(ticks, tickMilliseconds));
}

std::string pointerTimeLeftText(const PointerWindowState& state, uint32_t tickMilliseconds) {
    return pointerTimeLeftText(state.ticks, tickMilliseconds);
}

// 1 means both panes passed, 3 that only the left one did, and 2 that the left one did not,
// whatever the right one shows. Escape does not enter into it: a run that passed both panes gives
// 1 even if it ended that way.
int pointerWindowResult(const PointerWindowState& state) {
    if (state.leftPassed && state.rightPassed) {
        return 1;
    }
    return state.leftPassed ? 3 : 2;
}

int showPointerWindow(PointerStageRun* stages) {
    PointerWindowBackend* backend = backendOverride.load();
    return showPointerWindow(backend != nullptr ? *backend : systemPointerWindowBackend(), stages);
}

int showPointerWindow(PointerWindowBackend& backend, PointerStageRun* stages) {
    PointerWindowSetup setup = windowSetup();
    theState = PointerWindowState{};
    theState.shownBitmap = kBitmapNeutral;
    // The rules keep references to the setup and the state, so both must outlive the backend's
    // run.
    PointerWindowRules rules(theState, setup, stages);
    std::string failure;
    if (!backend.run(setup, rules, failure)) {
        debugLog("Pointer window: the window could not be opened%s%s\n",
                 failure.empty() ? "" : ": ", failure.c_str());
        throw MdaError("Unable to open the pointer test window", failure);
    }
    return pointerWindowResult(theState);
}

// Reads an uncompressed bitmap with 8 bits per pixel and a palette into 0xRRGGBB pixels. Each
// offset is checked against size before it is used, and the caller's picture changes only on
// success.
bool decodePaletteBitmap(const unsigned char* data, size_t size, PointerPicture& picture) {
    constexpr size_t kFileHeader = 14;
    constexpr size_t kInfoHeader = 40;
    // These 54 bytes cover all the header fields read below, the last of which ends at offset 50.
    if (data == nullptr || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    size_t pixelOffset = readLittle32(data + 10);
    size_t infoSize = readLittle32(data + 14);
    int32_t width = static_cast<int32_t>(readLittle32(data + 18));
    int32_t height = static_cast<int32_t>(readLittle32(data + 22));
    // Limiting infoSize to what follows the file header also keeps paletteOffset within size, so
    // the subtraction in the palette check cannot wrap.
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader || readLittle16(data + 26) != 1 ||
        readLittle16(data + 28) != 8 || readLittle32(data + 30) != 0) {
        return false;
    }
    bool topDown = height < 0;
    // A negative height marks rows stored from the top down. It is widened before the sign
    // changes, because the lowest 32-bit value has no positive counterpart.
    int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || width > kMaxBitmapSide || rows <= 0 || rows > kMaxBitmapSide) {
        return false;
    }
    size_t colours = readLittle32(data + 46);
    // In this format 0 stands for the full palette of 256 entries.
    if (colours == 0) {
        colours = 256;
    }
    size_t paletteOffset = kFileHeader + infoSize;
    if (colours > 256 || colours * 4 > size - paletteOffset) {
        return false;
    }
    // Rows are padded to a multiple of 4 bytes: a width of 30 takes 32, and a width of 32 stays
    // 32.
    size_t stride = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    // The offset is tested first, as size - pixelOffset would wrap if it were larger.
    if (pixelOffset > size || stride * rows > size - pixelOffset) {
        return false;
    }
    PointerPicture decoded;
    decoded.width = width;
    decoded.height = static_cast<int>(rows);
    decoded.pixels.resize(static_cast<size_t>(width) * rows);
    for (int64_t y = 0; y < rows; ++y) {
        // Bottom-up files store the last row first, so with 3 rows the top one is read from stored
        // row 2.
        const unsigned char* row = data + pixelOffset + stride * (topDown ? y : rows - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            size_t index = row[x];
            // A pixel may name an entry beyond a short palette; the whole picture is refused then.
            if (index >= colours) {
                return false;
            }
            const unsigned char* entry = data + paletteOffset + index * 4;  // blue, green, red
            decoded.pixels[y * width + x] = (entry[2] << 16) | (entry[1] << 8) | entry[0];
        }
    }
    // The caller's id is carried over, since decoded replaces the whole object.
    decoded.id = picture.id;
    picture = std::move(decoded);
    return true;
}

namespace pointer_window_testing {
// Read when a window's setup is built, so an open window keeps its tick length.
void setTickMilliseconds(uint32_t milliseconds) {
    tickOverride = milliseconds;
}

void setBackend(PointerWindowBackend* backend) {
    backendOverride = backend;
}
}  // namespace pointer_window_testing
