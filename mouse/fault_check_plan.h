#pragma once

#include <memory>
#include <vector>

#include "mouse/pointer_stage.h"

class XmlObject;

// The fault checks a runTest command asks of the pointer test, after the two panes: its
// attributes clickCount, holdSeconds, checkButtons and wheelSteps. Each is off when absent,
// "0" or empty.
struct FaultCheckPlan {
    int clickCount = 0;   // 1 to 50 clicks of each button
    int holdSeconds = 0;  // 1 to 10 seconds of each button held
    int buttonMask = 0;   // further buttons: 1 middle, 2 back, 4 forward
    int wheelSteps = 0;   // 1 to 50 steps down, then up

    bool any() const {
        return clickCount > 0 || holdSeconds > 0 || buttonMask > 0 || wheelSteps > 0;
    }
    std::vector<std::unique_ptr<PointerStage>> stages() const;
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
