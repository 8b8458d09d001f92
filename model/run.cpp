// One run of a test: tries, states, progress events and the result element.

#include <atomic>
#include <cctype>
#include <exception>
#include <string>

#include "model/component_link.h"
#include "model/component_state_mutex.h"
#include "model/cpu_placement.h"
#include "model/device.h"
#include "model/prompt.h"
#include "model/test.h"
#include "platform/tick_count.h"
#include "runtime/debug_log.h"
#include "runtime/text_compare.h"
#include "text/duration_text.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

constexpr int32_t kMostRetries = 5;

// Lowers the device's busy flag however the run ends.
class BusyDevice {
  public:
    // A null device turns the guard into a no-op, which performRun() uses for tests that do not
    // lock their device.
    explicit BusyDevice(Device* lockedDevice) : device_(lockedDevice) {
        if (device_ != nullptr) {
            device_->busy = true;
        }
    }
    ~BusyDevice() {
        if (device_ != nullptr) {
            device_->busy = false;
        }
    }
    BusyDevice(const BusyDevice&) = delete;
    BusyDevice& operator=(const BusyDevice&) = delete;

  private:
    Device* device_;
};

// Counts a run on its test however the run ends: a test replaced meanwhile is kept until then.
class RunInProgress {
  public:
    explicit RunInProgress(std::atomic<int32_t>& runs) : runs_(runs) { ++runs_; }
    ~RunInProgress() { --runs_; }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;

  private:
    // Held by reference, so the counter must outlive the guard.
    std::atomic<int32_t>& runs_;
};

// The retries attribute: its leading digits, 1 when it does not start with a digit.
int32_t retriesOf(const XmlObject& command) {
    std::string text = command.getAttribute(TagNames::retries, "1");
    // A sign is not a digit, so "-2" gives 1, as do "" and "x3", while "3x" gives 3. The cast is
    // needed because isdigit() is undefined for negative char values.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return 1;
    }
    return leadingDecimal(text);
}

void sendToHost(const std::string& eventText) {
    if (ComponentLink* component = linkedComponent()) {
        component->sendEvent(eventText);
    }
}

}  // namespace

void Test::setPercentComplete(uint32_t done, uint32_t total) {
    // The division rounds down, so 1 of 3 is 33 percent. A total of zero counts as complete, which
    // also avoids dividing by it.
    percentComplete = total == 0 ? 100 : static_cast<int32_t>(done * 100u / total);
    sendToHost(updateXml(TagNames::diagUpdate).toText());
}

void Test::setOperationCaption(const std::string& text) {
    operationCaption = text;
    sendToHost(updateXml(TagNames::diagUpdate).toText());
}

XmlObject Test::updateXml(const std::string& elementName) const {
    XmlObject element = XmlObject::named(elementName);
    if (device != nullptr) {
        element.setAttribute(TagNames::device, device->name);
    }
    element.setAttribute(TagNames::test, name);
    element.setAttribute(TagNames::percentComplete, std::to_string(percentComplete));
    element.setAttribute(TagNames::currentState, currentState);
    element.setAttribute(TagNames::loop, std::to_string(loop));
    element.setAttribute(TagNames::recordNum, std::to_string(recordNum));
    element.setAttribute(TagNames::OperationCaption, operationCaption);
    return element;
}

XmlObject Test::resultXml() {
    XmlObject element = updateXml(TagNames::testResult);
    XmlObject collected = XmlObject::named(TagNames::output);
    collected.setText(output.str());
    element.addChild(std::move(collected));
    for (const XmlObject& reported : outputElements.childElements()) {
        element.addChild(reported);
    }
    resetOutput();
    // A difference of 32-bit ticks stays right across the tick's wrap-around.
    uint32_t elapsed = ticksBetween(startTick, tickCount());
    element.setAttribute(TagNames::testTime, durationText(static_cast<double>(elapsed) / 1000));
    if (lastError.hasTag(TagNames::error)) {
        element.addChild(lastError);
    }
    return element;
}

void Test::resetOutput() {
    output.flush();
    output.str("");
    output.clear();
    outputElements = XmlObject();
}

void Test::recordError(const MdaError& error) {
    lastError = error.toXml();
    std::string text;
    if (device != nullptr && !device->description.empty()) {
        text = device->description + ", ";
    }
    if (!lastError.text().empty()) {
        text += lastError.text() + ", ";
    }
    text += translate("Ran on CPU ") + std::to_string(ranOnCpu);
    lastError.setText(std::move(text));
}

XmlObject Test::markBlocked() {
    currentState = TagNames::blocked;
    setPercentComplete(0, 100);
    resetOutput();
    return resultXml();
}

void Test::markRunning() {
    currentState = TagNames::running;
    setPercentComplete(0, 100);
}

XmlObject Test::markPassed() {
    currentState = TagNames::passed;
    setPercentComplete(100, 100);
    return resultXml();
}

XmlObject Test::markCanceled() {
    currentState = TagNames::canceled;
    return resultXml();
}

XmlObject Test::markFailed() {
    currentState = TagNames::failed;
    setPercentComplete(100, 100);
    XmlObject element = resultXml();
    if (element.childrenNamed(TagNames::error).empty()) {
        element.addChild(MdaError(ErrorCaption::kMissingErrorDescription, "").toXml());
    }
    return element;
}

XmlObject Test::internalError(const std::string& what) {
    recordError(internalErrorFor(device, name, what));
    return markFailed();
}

bool Test::runOnce(XmlObject& command) {
    attached();
    parameters.setFromCommand(command);
    return run(command);
}

// The retry rule, then the tries until one passes or a cancel is seen; the result element.
XmlObject Test::runTries(XmlObject& command) {
    retries = retriesOf(command);
    if (romTest) {
        retries = 0;
    }
    if (retries > kMostRetries || retries < 0) {
        throw FrontendError(translate("Parameter outside acceptable range"), "");
    }

    startTick = tickCount();
    beforeRun(command);
    ranOnCpu = 0;
    debugLog("%s\n", command.toText().c_str());
    attached();
    parameters.setFromCommand(command);

    bool passed = false;
    for (int32_t i = 0; i <= retries && !passed; ++i) {
        currentTry = i + 1;
        command.setAttribute(TagNames::currentTry, std::to_string(currentTry));
        resetOutput();
        if (cancelRequested) {
            break;
        }
        try {
            passed = run(command);
            recordTryProcessor(ranOnCpu);
        } catch (const MdaError& error) {
            recordTryProcessor(ranOnCpu);
            if (i == retries) {
                throw MdaError(error);  // only the last try's error is reported
            }
        }
    }
    afterRun(command);

    if (cancelRequested) {
        return markCanceled();
    } else if (passed) {
        return markPassed();
    } else {
        return markFailed();
    }
}

XmlObject Test::performRun(XmlObject& command) {
    RunInProgress inProgress(runsInProgress);
    operationCaption.clear();
    superLedTest = command.getAttribute(TagNames::superLedTest, "0") != "0";
    lastError = XmlObject();
    if (device == nullptr) {
        throw MdaError(ErrorCaption::kDeviceNotFound, "");
    }
    if (isBlocked()) {
        return markBlocked();
    }

    BusyDevice busyDevice(locksDevice() ? device : nullptr);
    XmlObject result;
    try {
        {
            // A cancel request from another thread reads them for its reply.
            const ComponentStateGuard guard(componentStateMutex());
            loop = leadingDecimal(command.getAttribute(TagNames::loop));
            recordNum = leadingDecimal(command.getAttribute(TagNames::recordNum));
        }
        cancelRequested = false;
        markRunning();

        try {
            result = runTries(command);
        } catch (FrontendError& error) {
            error.applyFrontEndErrorMap();
            recordError(error);
            result = markFailed();
        } catch (MdaError& error) {
            error.applyErrorMap(device->classText(), name);
            recordError(error);
            result = markFailed();
        } catch (const char* text) {
            result = internalError(text != nullptr ? text : "");
        } catch (const std::string& text) {
            result = internalError(text);
        } catch (const std::exception& error) {
            result = internalError(error.what());
        } catch (...) {
            result = internalError("");
        }
    } catch (...) {
        // An event that could not be sent (while starting, or while the failed result was
        // built). The test does not stay running; the device is released on the way out and
        // the handler answers with a failed result.
        currentState = TagNames::failed;
        throw;
    }
    return result;
}

std::string Device::runTest(XmlObject& command) {
    std::string testName = command.getAttribute(TagNames::test);
    Test* test = findTest(testName);
    if (test == nullptr) {
        MdaError error(ErrorCaption::kTestNotFound, testName);
        error.applyFrontEndErrorMap();
        throw error;
    }
    std::string deviceText = caption.empty() ? name : caption;
    std::string testText = test->caption.empty() ? test->name : test->caption;
    notifyOutput(translate("Test Started"), deviceText + " - " + testText);

    beginAccess();
    const XmlObject result = test->performRun(command);
    endAccess();

    const std::string state = result.getAttribute(TagNames::currentState);
    notifyOutput(translate("Test") + " " + translate(state),
                 deviceText + " - " + testText + ";" + result.text());
    return result.toText();
}
