#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pointer_window.h"

class PointerStageRun;

// Bitmaps of the library's own resources.
inline constexpr int kBitmapLeftPressed = 800;
inline constexpr int kBitmapNeutral = 801;
inline constexpr int kBitmapRightPressed = 802;

// The one record the window works on; process-wide, since only one pointer window is open at
// a time. Reset at the start of every window run; it keeps the last run's values afterwards.
struct PointerWindowState {
    int leftPresses = 0;
    int rightPresses = 0;
    bool leftPassed = false;
    bool rightPassed = false;
    int shownBitmap = 0;
    int ticks = 0;
    bool escaped = false;  // the user ended the try with Escape
};

PointerWindowState& pointerWindowState();

// Runs the pointer window until both panes passed or the time ran out: 1 both passed, 2 the
// left pane did not pass, 3 only the left pane passed. Throws MdaError "Unable to open the
// pointer test window" (detail: the backend's reason) when no window can be opened. With
// stages, the window stays open after the panes have passed until the last stage is over
// (their figures are in `stages` then); it gets every report of the devices either way.
int showPointerWindow(PointerStageRun* stages = nullptr);
int showPointerWindow(PointerWindowBackend& backend, PointerStageRun* stages = nullptr);

// The rules of the window, one by one.
void layoutPointerPanes(int screenWidth, int width, int height, PointerPaneRect panes[2]);
int pointerPaneTextLines(int screenWidth);
// Counts a press; true when the pane must repaint.
bool countPointerPress(PointerWindowState& state, int pane, PointerButton button);
// One timer tick; true when the window must close.
bool pointerTimerTick(PointerWindowState& state);
// Escape ends the try at once, with the result a time-out would give; true: the window closes.
bool pointerEscapePressed(PointerWindowState& state);
int pointerWindowResult(const PointerWindowState& state);

// The status lines, translated: "1 of 2" under a pane's text until the pane passed, then
// "Passed"; "Seconds left: 30" under the main text, counted with the given timer period.
PointerPaneStatus pointerPaneStatus(const PointerWindowState& state, int pane);
int pointerSecondsLeft(const PointerWindowState& state, uint32_t tickMilliseconds);
std::string pointerTimeLeftText(const PointerWindowState& state, uint32_t tickMilliseconds);
// The same after `ticks` ticks of a stage.
int pointerSecondsLeft(int ticks, uint32_t tickMilliseconds);
std::string pointerTimeLeftText(int ticks, uint32_t tickMilliseconds);

// Decodes an uncompressed 8-bit palette BMP; false (picture untouched) for anything else.
bool decodePaletteBitmap(const unsigned char* data, size_t size, PointerPicture& picture);

namespace pointer_window_testing {
// Timer period of later window runs; 0 restores the product's 500 ms.
void setTickMilliseconds(uint32_t milliseconds);
// The backend of later window runs; null restores the system's.
void setBackend(PointerWindowBackend* backend);
}  // namespace pointer_window_testing
