#pragma once

// A window backend without a display for the stages after the panes: it passes the panes,
// then delivers a script of timed reports, ticks and the Escape key, and notes what the
// window shows after each step.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pointer_window.h"

struct StagedAction {
    enum Kind { report, tick, escape } kind;
    PointerInputEvent input;
    uint32_t now = 0;  // a tick's time
};

// What the window showed after a step.
struct ShownWindow {
    std::string mainText;
    std::string paneTexts[2];
    std::string status[2];
    int bar[2] = {-1, -1};
    std::string timeLeft;
    std::string progress;
    std::string notice;
    std::vector<PointerTarget> targets;
    PointerRepaint repaint;
};

class StagedBackend : public PointerWindowBackend {
  public:
    std::vector<StagedAction> script;
    bool passPanes = true;
    // The panes are passed by the devices' reports (source kDeviceUnderTest) rather than by
    // the window's presses in them, as when the source is checked.
    bool passPanesWithReports = false;
    // Said before anything else: the window's opening time, the screen and the devices' names.
    uint32_t openedAt = 0;
    int screenWidth = 1000;
    int screenHeight = 800;
    std::map<int, std::pair<std::string, std::string>> sourceNames;
    static constexpr int kDeviceUnderTest = 4;

    std::vector<ShownWindow> shown;  // after each step of the script
    bool closedDuringScript = false;
    int ticksAfterScript = 0;  // the closing one included

    bool run(const PointerWindowSetup&, PointerWindowClient& client, std::string&) override {
        PointerPaneRect panes[2];
        client.layoutPanes(screenWidth, screenWidth, screenHeight, panes);
        client.windowOpened(openedAt);
        for (const auto& [source, name] : sourceNames) {
            client.sourceNamed(source, name.first, name.second);
        }
        if (passPanesWithReports) {
            for (int press = 0; press < 2; ++press) {
                for (const auto& [pane, button] : {std::pair{kLeftPane, kPointerButtonLeft},
                                                   std::pair{kRightPane, kPointerButtonRight}}) {
                    PointerInputEvent input;
                    input.time = openedAt;
                    input.source = kDeviceUnderTest;
                    input.button = button;
                    input.pane = pane;
                    client.inputEvent(input);
                    input.kind = PointerInputKind::release;
                    client.inputEvent(input);
                }
            }
        } else if (passPanes) {
            for (int press = 0; press < 2; ++press) {
                client.buttonPressed(kLeftPane, PointerButton::left);
                client.buttonPressed(kRightPane, PointerButton::right);
            }
        }
        client.takeRepaint();
        uint32_t now = 0;
        for (const StagedAction& action : script) {
            bool closes = false;
            if (action.kind == StagedAction::report) {
                client.inputEvent(action.input);
            } else if (action.kind == StagedAction::tick) {
                now = action.now;
                closes = client.timerTick(now);
            } else {
                closes = client.escapePressed();
            }
            if (closes) {
                closedDuringScript = true;
                return true;
            }
            shown.push_back(look(client));
        }
        while (ticksAfterScript < 100000) {
            ++ticksAfterScript;
            now += 500;
            if (client.timerTick(now)) {
                return true;
            }
        }
        ADD_FAILURE() << "the window never closed";
        return true;
    }

    const ShownWindow& last() const { return shown.back(); }

  private:
    static ShownWindow look(PointerWindowClient& client) {
        ShownWindow window;
        window.repaint = client.takeRepaint();
        window.mainText = client.mainText();
        for (int pane : {kLeftPane, kRightPane}) {
            window.paneTexts[pane] = client.paneText(pane);
            window.status[pane] = client.paneStatus(pane).text;
            window.bar[pane] = client.paneBar(pane);
        }
        window.timeLeft = client.timeLeftText();
        window.progress = client.progressText();
        window.notice = client.noticeText();
        window.targets = client.targets();
        return window;
    }
};

// Script pieces.
inline StagedAction tickAt(uint32_t now) {
    return {StagedAction::tick, {}, now};
}

inline StagedAction escapeKey() {
    return {StagedAction::escape, {}, 0};
}

inline StagedAction buttonReport(PointerInputKind kind, uint32_t time, int button, int pane) {
    StagedAction action{StagedAction::report, {}, 0};
    action.input.kind = kind;
    action.input.time = time;
    action.input.button = button;
    action.input.pane = pane;
    action.input.source = 4;
    return action;
}

// A motion report of the device's own counts, with the pointer's position when x >= 0.
inline StagedAction motionReport(uint32_t time, int dx, int dy, int x = -1, int y = -1,
                                 int source = 4) {
    StagedAction action{StagedAction::report, {}, 0};
    action.input.kind = PointerInputKind::motion;
    action.input.time = time;
    action.input.dx = dx;
    action.input.dy = dy;
    action.input.positioned = x >= 0;
    action.input.x = x;
    action.input.y = y;
    action.input.source = source;
    return action;
}

inline StagedAction wheelReport(uint32_t time, int step) {
    StagedAction action{StagedAction::report, {}, 0};
    action.input.kind = PointerInputKind::wheel;
    action.input.time = time;
    action.input.step = step;
    return action;
}

// `count` clicks of a button in a pane, the first pressed at `start`, each held 60 ms, one
// every `every` ms.
inline std::vector<StagedAction> clicksOf(int button, int pane, uint32_t start, int count,
                                          uint32_t every = 200) {
    std::vector<StagedAction> actions;
    for (int i = 0; i < count; ++i) {
        const uint32_t at = start + static_cast<uint32_t>(i) * every;
        actions.push_back(buttonReport(PointerInputKind::press, at, button, pane));
        actions.push_back(buttonReport(PointerInputKind::release, at + 60, button, pane));
    }
    return actions;
}

inline void append(std::vector<StagedAction>& script, const std::vector<StagedAction>& more) {
    script.insert(script.end(), more.begin(), more.end());
}
