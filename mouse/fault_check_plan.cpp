/*
 * Turns the attributes of a command into a FaultCheckPlan, describes the same attributes as
 * parameters of a test element, and builds the stages a plan asks for. One table, kAttributes,
 * drives both reading and describing, so the accepted range and the range shown cannot drift
 * apart. A separate process-wide flag holds whether the checks are to be listed; neither reading a
 * plan nor adding the parameters looks at it, so that decision is left to the caller.
 */
#include "mouse/fault_check_plan.h"

#include <atomic>
#include <string>

#include "mouse/pointer_stages.h"
#include "mouse/pointer_tracking_stages.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

// One attribute of the plan with the range of its values and how it is described; a
// switch (max 1) is described as a bool.
struct PlanAttribute {
    const char* name;
    int FaultCheckPlan::*field;
    int max;
    const char* caption;
    const char* description;
};

// The order here is the order of the parameter elements and of the checks on a command, so the
// first bad value in this order is the one that throws. The button values 1, 2 and 4 are separate
// bits with 7 as their maximum, so every number from 0 to 7 is a valid choice; 5 asks for middle
// and forward.
constexpr PlanAttribute kAttributes[] = {
    {"clickCount", &FaultCheckPlan::clickCount, 50, "Clicks per Button",
     "Clicks of the left and then the right button after the panes, each measured for bounces "
     "and missed clicks (0: off)"},
    {"holdSeconds", &FaultCheckPlan::holdSeconds, 10, "Hold Seconds",
     "Seconds the left and then the right button are held down, measured for releases by "
     "themselves (0: off)"},
    {"checkButtons", &FaultCheckPlan::buttonMask,
     kCheckMiddleButton | kCheckBackButton | kCheckForwardButton, "Further Buttons",
     "Further buttons to press, added up: 1 middle, 2 back, 4 forward (0: off)"},
    {"wheelSteps", &FaultCheckPlan::wheelSteps, 50, "Wheel Steps",
     "Steps the wheel is rolled down and then up, measured for reversed and missing steps "
     "(0: off)"},
    {"checkCorners", &FaultCheckPlan::checkCorners, 1, "Check Corners",
     "Four targets in the corners and one diagonal, measured for a dead axis and jumps"},
    {"stillSeconds", &FaultCheckPlan::stillSeconds, 10, "Still Seconds",
     "Seconds the mouse is left alone, measured for drift (0: off)"},
    {"checkReportRate", &FaultCheckPlan::checkReportRate, 1, "Check Report Rate",
     "Five seconds of circles, measured for the report rate and dropouts"},
    {"checkSource", &FaultCheckPlan::checkSource, 1, "Check Source",
     "Only the device under test counts; input from other devices is reported and ignored"},
    {"eventLog", &FaultCheckPlan::eventLog, 1, "Event Log",
     "The timed events of the last try go into the result"},
};

std::atomic<bool> listed{false};

// A plain decimal number from 0 to max; -1 for anything else.
int decimalWithin(const std::string& text, int max) {
    // An empty text counts as 0, which leaves the check off.
    if (text.empty()) {
        return 0;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value small enough that a long text cannot overflow it.
        // With max 50, "51" gives 5, then 51, and is refused; "007" gives 7, as leading zeros do
        // no harm. Signs and blanks are refused above.
        if (value > max) {
            return -1;
        }
    }
    return value;
}

}  // namespace

// Button stages come first, then tracking stages. checkSource and eventLog add no stage, so a plan
// can have any() true and still add nothing here for them.
std::vector<std::unique_ptr<PointerStage>> FaultCheckPlan::stages(uint32_t deviceInterface) const {
    std::vector<std::unique_ptr<PointerStage>> all =
        pointerStages(clickCount, holdSeconds, buttonMask, wheelSteps);
    for (std::unique_ptr<PointerStage>& stage :
         trackingStages(checkCorners > 0, stillSeconds, checkReportRate > 0, deviceInterface)) {
        all.push_back(std::move(stage));
    }
    return all;
}

FaultCheckPlan readFaultCheckPlan(const XmlObject& command) {
    FaultCheckPlan plan;
    for (const PlanAttribute& attribute : kAttributes) {
        const int value = decimalWithin(command.getAttribute(attribute.name), attribute.max);
        if (value < 0) {
            // One bad value refuses the whole command; no partly filled plan reaches the caller.
            throw FrontendError(translate("Parameter outside acceptable range"), "");
        }
        plan.*attribute.field = value;
    }
    return plan;
}

void addFaultCheckParameters(XmlObject& testElement) {
    for (const PlanAttribute& attribute : kAttributes) {
        XmlObject parameter = XmlObject::named(TagNames::parameter);
        parameter.setAttribute(TagNames::name, attribute.name);
        parameter.setAttribute(TagNames::caption, translate(attribute.caption));
        parameter.setAttribute(TagNames::description, translate(attribute.description));
        // The bool type only changes the description: the command must still carry "0" or "1", as
        // decimalWithin() refuses a word such as "true".
        if (attribute.max == 1) {
            parameter.setAttribute(TagNames::type, TagNames::bool_);
        } else {
            parameter.setAttribute(TagNames::type, TagNames::int_);
            parameter.setAttribute(TagNames::min, "0");
            parameter.setAttribute(TagNames::max, std::to_string(attribute.max));
        }
        parameter.setAttribute(TagNames::defaultValue, "0");
        testElement.addChild(std::move(parameter));
    }
}

void setFaultChecksListed(bool value) {
    listed = value;
}

bool faultChecksListed() {
    return listed;
}
