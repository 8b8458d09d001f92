#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mouse/pointer_stage.h"

class XmlObject;

// The fault checks a runTest command asks of the pointer test: after the two panes, the
// button stages (clickCount, holdSeconds, checkButtons, wheelSteps) and the tracking stages
// (checkCorners, stillSeconds, checkReportRate); through the whole try, checkSource (only the
// device under test counts) and eventLog (the try's reports in the result). Each is off when
// absent, "0" or empty.
struct FaultCheckPlan {
    int clickCount = 0;       // 1 to 50 clicks of each button
    int holdSeconds = 0;      // 1 to 10 seconds of each button held
    int buttonMask = 0;       // further buttons: 1 middle, 2 back, 4 forward
    int wheelSteps = 0;       // 1 to 50 steps down, then up
    int checkCorners = 0;     // 1: the corner targets and the diagonal
    int stillSeconds = 0;     // 1 to 10 seconds of the mouse left alone
    int checkReportRate = 0;  // 1: five seconds of circles
    int checkSource = 0;      // 1: only the device under test's reports count
    int eventLog = 0;         // 1: the try's reports go into the result

    bool any() const {
        return clickCount > 0 || holdSeconds > 0 || buttonMask > 0 || wheelSteps > 0 ||
               checkCorners > 0 || stillSeconds > 0 || checkReportRate > 0 || checkSource > 0 ||
               eventLog > 0;
    }
    // The stages in their order; the report rate's standard rates are those of the device
    // interface (the pointing-device class's number).
    std::vector<std::unique_ptr<PointerStage>> stages(uint32_t deviceInterface = 0) const;
};

// Reads the plan from the command. A value that is not a decimal number within its range
// throws FrontendError "Parameter outside acceptable range", as the retries value does.
FaultCheckPlan readFaultCheckPlan(const XmlObject& command);

// Appends the plan's parameter elements (like the retries parameter's) to a test element.
void addFaultCheckParameters(XmlObject& testElement);

// Whether the tests' descriptions list the fault checks: the configuration given to
// Initialize says so with faultChecks="1". Off until then.
void setFaultChecksListed(bool listed);
bool faultChecksListed();
