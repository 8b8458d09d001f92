#include "model/test.h"

#include <string>
#include <utility>

#include "model/concurrent_prompt.h"
#include "model/device.h"
#include "model/parameter.h"
#include "model/prompt.h"
#include "persist/ptstream.h"
#include "platform/tick_count.h"
#include "text/translator.h"
#include "xml/tag_names.h"

namespace {

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

}  // namespace

Test::Test() : prompt(std::make_unique<Prompt>()), startTick(tickCount()) {}

Test::Test(std::string name, Device* device) : Test() {
    this->name = std::move(name);
    this->device = device;
}

// runsInProgress is missing from the list on purpose: it starts at 0, so a copy of a running test
// is not itself running. A pending cancelRequested is copied, however. A new field has to be added
// here and in takeOver(), and in stream() if it is to persist.
Test::Test(const Test& other)
    : Persistent(other),
      name(other.name),
      device(other.device),
      loop(other.loop),
      recordNum(other.recordNum),
      cancelRequested(other.cancelRequested.load()),
      retries(other.retries),
      currentTry(other.currentTry),
      caption(other.caption),
      description(other.description),
      currentState(other.currentState),
      percentComplete(other.percentComplete),
      lastError(other.lastError),
      operationCaption(other.operationCaption),
      ranOnCpu(other.ranOnCpu),
      interactive(other.interactive),
      requiresMedia(other.requiresMedia),
      requiresEquipment(other.requiresEquipment),
      requiresWindow(other.requiresWindow),
      quick(other.quick),
      complete(other.complete),
      localOnly(other.localOnly),
      singleThread(other.singleThread),
      fieldtest(other.fieldtest),
      destructive(other.destructive),
      runMeNow(other.runMeNow),
      romTest(other.romTest),
      disableUITime(other.disableUITime),
      unavailableReason(other.unavailableReason),
      prompt(std::make_unique<Prompt>()),
      parameters(other.parameters),
      superLedTest(other.superLedTest),
      startTick(other.startTick) {}

// Both kinds of prompt are released in the body, while all other members still exist. Left to
// implicit destruction, they would go after the parameters, which are declared later.
Test::~Test() {
    // Concurrent prompts go first: they refer to this test.
    concurrentPrompts.clear();
    prompt.reset();
}

void Test::takeOver(Test& fresh) noexcept {
    name.swap(fresh.name);
    device = fresh.device;
    loop = fresh.loop;
    recordNum = fresh.recordNum;
    cancelRequested = fresh.cancelRequested.load();
    retries = fresh.retries;
    currentTry = fresh.currentTry;
    caption.swap(fresh.caption);
    description.swap(fresh.description);
    currentState.swap(fresh.currentState);
    percentComplete = fresh.percentComplete;
    output.swap(fresh.output);
    std::swap(outputElements, fresh.outputElements);
    lastError = std::move(fresh.lastError);
    operationCaption.swap(fresh.operationCaption);
    ranOnCpu = fresh.ranOnCpu;
    interactive = fresh.interactive;
    requiresMedia = fresh.requiresMedia;
    requiresEquipment = fresh.requiresEquipment;
    requiresWindow = fresh.requiresWindow;
    quick = fresh.quick;
    complete = fresh.complete;
    localOnly = fresh.localOnly;
    singleThread = fresh.singleThread;
    fieldtest = fresh.fieldtest;
    destructive = fresh.destructive;
    runMeNow = fresh.runMeNow;
    romTest = fresh.romTest;
    disableUITime = fresh.disableUITime;
    unavailableReason.swap(fresh.unavailableReason);
    prompt.swap(fresh.prompt);
    concurrentPrompts.swap(fresh.concurrentPrompts);
    parameters.parameters.swap(fresh.parameters.parameters);
    superLedTest = fresh.superLedTest;
    startTick = fresh.startTick;
}

// One sequence serves reading and writing, so the two cannot drift apart. No field names are
// passed, which makes the order of the calls the format: moving, adding or removing one changes
// what earlier data means. The version is ignored here.
void Test::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamPointer(s, writing, device);
    streamInt32(s, writing, loop);
    streamInt32(s, writing, recordNum);
    streamBool(s, writing, cancelRequested);
    streamInt32(s, writing, retries);
    streamInt32(s, writing, currentTry);
    streamText(s, writing, caption);
    streamText(s, writing, description);
    streamText(s, writing, currentState);
    streamInt32(s, writing, percentComplete);
    streamText(s, writing, operationCaption);
    streamInt32(s, writing, ranOnCpu);
    streamBool(s, writing, interactive);
    streamBool(s, writing, requiresMedia);
    streamBool(s, writing, requiresEquipment);
    streamBool(s, writing, requiresWindow);
    streamBool(s, writing, quick);
    streamBool(s, writing, complete);
    streamBool(s, writing, localOnly);
    streamBool(s, writing, singleThread);
    streamBool(s, writing, fieldtest);
    streamBool(s, writing, destructive);
    streamBool(s, writing, runMeNow);
    streamBool(s, writing, romTest);
    streamInt32(s, writing, disableUITime);
    streamText(s, writing, unavailableReason);
}

// A count rather than a flag, because runs can overlap: with two in progress, the end of one
// leaves 1 and the test still counts as running.
bool Test::isRunning() const {
    return runsInProgress.load() > 0;
}

bool Test::locksDevice() const {
    return false;
}

// A test without a device is never blocked by this default.
bool Test::isBlocked() const {
    return device != nullptr && device->busy;
}

std::string Test::describe() {
    XmlObject element = XmlObject::named(TagNames::test);
    element.setAttribute(TagNames::name, name);
    element.setAttribute(TagNames::caption, caption);
    element.setAttribute(TagNames::description, description);
    element.setAttribute(TagNames::interactive, flagText(interactive));
    element.setAttribute(TagNames::requiresMedia, flagText(requiresMedia));
    element.setAttribute(TagNames::requiresEquipment, flagText(requiresEquipment));
    element.setAttribute(TagNames::quick, flagText(quick));
    element.setAttribute(TagNames::complete, flagText(complete));
    element.setAttribute(TagNames::requiresWindow, flagText(requiresWindow));
    element.setAttribute(TagNames::localOnly, flagText(localOnly));
    element.setAttribute(TagNames::singleThread, flagText(singleThread));
    element.setAttribute(TagNames::destructive, flagText(destructive));
    element.setAttribute(TagNames::romTest, flagText(romTest));
    element.setAttribute(TagNames::fieldtest, flagText(fieldtest));
    if (runMeNow) {
        element.setAttribute(TagNames::runMeNow, "1");
    }
    if (disableUITime > 0) {
        element.setAttribute(TagNames::disableUITime, std::to_string(disableUITime));
    }
    if (!unavailableReason.empty()) {
        element.setAttribute(TagNames::unavailable, unavailableReason);
    }
    if (!romTest) {
        XmlObject retriesParameter = XmlObject::named(TagNames::parameter);
        retriesParameter.setAttribute(TagNames::name, TagNames::retries);
        retriesParameter.setAttribute(TagNames::caption, translate("Retries"));
        retriesParameter.setAttribute(TagNames::description,
                                      translate("Number of retries if test fails"));
        retriesParameter.setAttribute(TagNames::type, TagNames::int_);
        retriesParameter.setAttribute(TagNames::min, "0");
        retriesParameter.setAttribute(TagNames::max, "5");
        retriesParameter.setAttribute(TagNames::defaultValue, "1");
        element.addChild(std::move(retriesParameter));
    }
    element.addChild(parameters.toXml());
    return element.toText();
}

void Test::attached() {}

void Test::beforeRun(XmlObject& /*command*/) {}

void Test::afterRun(XmlObject& /*command*/) {}

void Test::addParameter(Parameter* parameter) {
    parameters.add(parameter);
}
