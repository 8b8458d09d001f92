/*
 * Runs the interactive mouse test: an optional USB scan, then the window with its stages, then a
 * verdict. A run reads the plan from the command, builds one stage run from it, lends that object
 * to the window and afterwards reads both the report and the verdict from it. The report is
 * written before any verdict is thrown, so a failed try still leaves its figures. A pass is a
 * return of true, and a failure leaves run as an exception. usbCheckLine carries the USB outcome
 * from checkUsbMouse to reportFaultChecks within one try, while systemVersion and usbScanner hold
 * the last scan and travel with copies.
 */
#include "mouse/pointer_check.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/concurrent_prompt.h"
#include "model/prompt.h"
#include "mouse/fault_check_plan.h"
#include "mouse/mouse_device.h"
#include "mouse/pointer_event_log.h"
#include "mouse/pointer_source_check.h"
#include "mouse/pointer_stage_run.h"
#include "mouse/pointer_window.h"
#include "mouse/pointing_device_discovery.h"
#include "platform/pointer_sources.h"
#include "runtime/debug_log.h"
#include "text/format_text.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

// Names both the parameter that addParameterElements describes and the command attribute that
// checkUsbMouse reads, so the two cannot drift apart.
constexpr const char* kCheckUsbMouse = "checkUSBMouse";
constexpr unsigned int kUsbMouseDetected = 0x72016;
constexpr unsigned int kLeftButtonFailure = 0x72001;
constexpr unsigned int kRightButtonFailure = 0x72002;

// The format is translated first and filled afterwards, so the lookup sees the text with its %x
// still in place. The code appears in hexadecimal without a prefix: 0x72001 ends the untranslated
// text as errorCode=72001.
std::string failureText(const char* englishFormat, unsigned int code) {
    return formatText(translatedFormat(englishFormat, FormatArgument::hexNumber).c_str(), code);
}

XmlObject checkElement(const std::string& tag, const FaultCheckFigures& figures) {
    XmlObject element = XmlObject::named(tag);
    for (const auto& [name, value] : figures) {
        element.setAttribute(name, value);
    }
    return element;
}

// The result's element of the fault checks: one check per stage and button (the source check
// first), then the try's reports when asked.
XmlObject faultChecksElement(const std::vector<FaultCheck>& checks, const XmlObject* eventLog) {
    XmlObject element = XmlObject::named("faultChecks");
    for (const FaultCheck& check : checks) {
        XmlObject child = XmlObject::named("check");
        child.setAttribute(TagNames::name, check.name);
        // A check tied to no button, such as the source check, gets no button attribute at all
        // instead of an empty one.
        if (!check.button.empty()) {
            child.setAttribute("button", check.button);
        }
        child.setAttribute("result", check.passed ? TagNames::passed : TagNames::failed);
        for (const auto& [name, value] : check.figures) {
            child.setAttribute(name, value);
        }
        for (const auto& [tag, figures] : check.children) {
            child.addChild(checkElement(tag, figures));
        }
        element.addChild(std::move(child));
    }
    if (eventLog != nullptr) {
        element.addChild(*eventLog);
    }
    return element;
}

}  // namespace

PointerTest::PointerTest() = default;

PointerTest::PointerTest(Device* device) : Test("pointerTest", device) {
    caption = translate("Mouse Pointer Test");
    description = translate("Verifies that the mouse ball and buttons function properly");
    interactive = true;
    requiresMedia = false;
    requiresEquipment = false;
    requiresWindow = false;
    quick = true;
    complete = true;
    localOnly = false;
    singleThread = true;
    fieldtest = true;
    destructive = false;
    runMeNow = false;
    romTest = false;
}

// usbCheckLine is left out because it belongs to a single try: run clears it before the USB check
// can set it.
PointerTest::PointerTest(const PointerTest& other)
    : Test(other), systemVersion(other.systemVersion), usbScanner(other.usbScanner) {}

PointerTest::~PointerTest() = default;

uint32_t PointerTest::streamVersion() const {
    return 0;
}

void PointerTest::stream(ptstream& s, bool writing, uint32_t version) {
    Test::stream(s, writing, version);
}

Persistent* PointerTest::assign(const Persistent& other) {
    // A source of another type and self-assignment both leave the test as it is.
    const auto* source = dynamic_cast<const PointerTest*>(&other);
    if (source == nullptr || source == this) {
        return this;
    }
    // Copy first, then take the copy's contents over, so that a failing copy changes nothing.
    // Our old output, prompt and concurrent prompts go with the copy.
    PointerTest copy(*source);
    takeOver(copy);
    systemVersion = copy.systemVersion;
    std::swap(usbScanner, copy.usbScanner);
    return this;
}

std::string PointerTest::streamableName() const {
    return "PointerTest";
}

Persistent* PointerTest::clone() const {
    return new PointerTest(*this);
}

bool PointerTest::locksDevice() const {
    return true;
}

std::string PointerTest::describe() {
    // The base's text is parsed back into an element so that the parameters can be added as its
    // children. The call is virtual, so a derived test can describe other parameters without
    // overriding describe.
    XmlObject element = XmlObject::fromText(Test::describe());
    addParameterElements(element);
    return element.toText();
}

void PointerTest::attached() {}

// The plan read here is dropped; run reads the command again for its own.
void PointerTest::beforeRun(XmlObject& command) {
    // A value out of range fails the run before its first try, as the retries value does.
    readFaultCheckPlan(command);
}

void PointerTest::afterRun(XmlObject& /*command*/) {}

// The device's identity on the system, which the checks of its own reports need. A device
// restored from the state file has none until the next id, so the system is asked again.
PointingDeviceProperties PointerTest::systemIdentity(const FaultCheckPlan& plan) const {
    PointingDeviceProperties identity;
    const auto* mouse = dynamic_cast<const MouseDevice*>(device);
    // Without a mouse behind the test the identity stays empty, and the caller gets it like that.
    if (mouse == nullptr) {
        return identity;
    }
    identity.pnpDeviceId = mouse->pnpDeviceId;
    identity.deviceInterface = mouse->deviceInterface;
    const bool needed = plan.checkSource > 0 || plan.checkReportRate > 0;
    // The system is searched only when a check needs the identity and the device has no id of its
    // own; the order of the conditions keeps the search from running otherwise. A search that
    // finds nothing is logged and does not stop the run.
    if (needed && identity.pnpDeviceId.empty() && !findSystemDeviceLike(*mouse, identity)) {
        debugLog("Pointer test: no pointing device of the system is %s\n", mouse->name.c_str());
    }
    return identity;
}

bool PointerTest::run(XmlObject& command) {
    const FaultCheckPlan plan = readFaultCheckPlan(command);
    const PointingDeviceProperties identity = systemIdentity(plan);
    PointerStageRun stages(plan.stages(identity.deviceInterface));
    // The source check must be in place before the window opens, since it has to tally the reports
    // as they arrive. The stage run owns it from here on; run gets at it again through
    // sourceCheck(), which is tested for null because this step may be skipped.
    if (plan.checkSource > 0) {
        stages.checkSource(
            std::make_unique<PointerSourceCheck>(pointerDeviceMatch(identity.pnpDeviceId)));
    }
    // The same test object can run more than once. Without this, a try that skips the USB check
    // could print the line of an earlier one.
    usbCheckLine.clear();
    int result = 0;
    bool opened = false;
    try {
        checkUsbMouse(command);
        opened = true;
        result = showPointerWindow(&stages);
    } catch (...) {
        // The report is written before the exception goes on, so a try stopped by the USB check
        // still shows its line. The value false is passed whatever opened holds, so an exception
        // out of the window is reported as not run too. The bare throw keeps the exception's
        // original type.
        reportFaultChecks(plan, stages, false);
        throw;
    }
    reportFaultChecks(plan, stages, opened);
    const PointerSourceCheck* source = stages.sourceCheck();
    // Asked before the switch, because a silent device would otherwise be blamed on a button: when
    // the window did not end with 1 and the device under test sent nothing, the failure names the
    // missing input instead.
    if (result != 1 && source != nullptr && !source->deviceSentInput()) {
        const FaultCheck check = source->check(true);
        throw MdaError(check.failureCaption, check.failureDetail, "");
    }
    // Only 1 goes on to the stages' checks. 2 is the left button, and any other value, 0 included,
    // ends as the right button failure.
    switch (result) {
        case 1:
            break;
        case 2:
            throw MdaError("mouse movement not detected",
                           failureText("left button failure, errorCode=%x", kLeftButtonFailure),
                           "");
        default:
            throw MdaError("mouse movement not detected",
                           failureText("right button failure, errorCode=%x", kRightButtonFailure),
                           "");
    }
    // The first failed check in stage order becomes the exception. Later failures are found only
    // in the report written above.
    for (const FaultCheck& check : stages.checks()) {
        if (!check.passed) {
            throw MdaError(check.failureCaption, check.failureDetail, "");
        }
    }
    return true;
}

// The USB check's and the source check's lines, each stage's line, then their figures.
void PointerTest::reportFaultChecks(const FaultCheckPlan& plan, const PointerStageRun& stages,
                                    bool windowRan) {
    // When the plan asks for nothing, neither lines nor an element are written, and the USB line
    // is dropped as well.
    if (!plan.any()) {
        return;
    }
    std::vector<FaultCheck> checks;
    // The USB line is printed only along with a source check. Its place before the loop below
    // keeps it ahead of all the checks' lines.
    if (const PointerSourceCheck* source = stages.sourceCheck()) {
        if (!usbCheckLine.empty()) {
            output << usbCheckLine << "\n";
        }
        checks.push_back(source->check(windowRan));
    }
    for (FaultCheck& check : stages.checks()) {
        checks.push_back(std::move(check));
    }
    for (const FaultCheck& check : checks) {
        output << check.outputLine << "\n";
    }
    if (plan.eventLog > 0) {
        const XmlObject log = eventLogElement(stages);
        outputElements.addChild(faultChecksElement(checks, &log));
    } else {
        outputElements.addChild(faultChecksElement(checks, nullptr));
    }
}

void PointerTest::checkUsbMouse(const XmlObject& command) {
    // Only the exact value "1" asks for the scan; a missing attribute reads as "0" and leaves
    // usbCheckLine empty.
    if (command.getAttribute(kCheckUsbMouse, "0") == "1") {
        bool present = usbMousePresent(&usbScanner);
        systemVersion = usbScanner.systemVersion;
        // Holds if the first scan finds nothing; otherwise the branches below overwrite it.
        usbCheckLine = translate("USB check: no USB mouse plugged in");
        if (present) {
            usbCheckLine = translate("USB check: a USB mouse was unplugged when asked");
            promptButtons(translate("USB Mouse is detected, Please unplug it."), translate("OK"),
                          "", "", "");
            // The answer to the prompt is not looked at; this second scan alone decides. There is
            // no further round, so a mouse still present now ends the try.
            present = usbMousePresent(&usbScanner);
            systemVersion = usbScanner.systemVersion;
            if (present) {
                // Set before the throw, because run's handler reads it when it writes the report.
                usbCheckLine = translate("USB check: a USB mouse is still plugged in");
                throw MdaError(
                    "USB Mouse Detected",
                    failureText("USB mouse exists, please unplug the USB Mouse  ErrorCode= %x",
                                kUsbMouseDetected),
                    "");
            }
        }
    }
}

void PointerTest::addParameterElements(XmlObject& testElement) {
    XmlObject parameter = XmlObject::named(TagNames::parameter);
    parameter.setAttribute(TagNames::name, kCheckUsbMouse);
    parameter.setAttribute(TagNames::caption, translate("Check USB Mouse"));
    parameter.setAttribute(TagNames::description, translate("Check USB Mouse"));
    parameter.setAttribute(TagNames::type, TagNames::bool_);
    // Matches the "0" that checkUsbMouse assumes when the command lacks the attribute.
    parameter.setAttribute(TagNames::defaultValue, "0");
    testElement.addChild(std::move(parameter));
    if (faultChecksListed()) {
        addFaultCheckParameters(testElement);
    }
}
