#include "model/prompt.h"

#include <memory>
#include <utility>

#include "model/component_link.h"
#include "model/concurrent_prompt.h"
#include "model/device.h"
#include "model/test.h"
#include "runtime/text_compare.h"
#include "text/format_text.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

// The three lists belong together by index: row 3 is "Floppy Drive" with "diskette.BMP" and "f". A
// new kind needs an entry at the same position in each list, because ask() checks the row only
// against kinds. Images may repeat, while the hotkeys all differ.
LedImageTable ledImageTable() {
    LedImageTable table;
    table.kinds = {"Keyboard",      "Hard Drive", "CDROM Drive", "Floppy Drive",
                   "Tape Drive",    "Zip Drive",  "DVD Drive",   "Green Power LED",
                   "Red Power LED", "CDRW Drive", "DVDRW Drive", "Combo Drive"};
    table.images = {"kbDevice.BMP", "HDSCSI.BMP",   "cdrom.BMP", "diskette.BMP",
                    "TAPE.BMP",     "zipDrive.BMP", "DVD.BMP",   "PowerLed.BMP",
                    "PowerLed.BMP", "CDRWM.BMP",    "DVD.BMP",   "cdrom.BMP"};
    table.hotkeys = {"k", "h", "c", "f", "t", "z", "v", "p", "l", "r", "w", "m"};
    return table;
}

Prompt::Prompt() = default;

Prompt::~Prompt() = default;

void Prompt::output(const std::string& caption, const std::string& text) {
    if (ComponentLink* component = linkedComponent()) {
        component->sendDiagEvent(caption, text);
    }
}

std::string Prompt::exchange(const std::string& eventText) {
    ComponentLink* component = linkedComponent();
    if (component == nullptr) {
        return "";
    }
    return component->sendEvent(eventText);
}

// The values are copied, so later changes to the test reach the prompt only when the context is
// set again.
void Prompt::setContext(const std::string& askingTest, const std::string& askingDevice,
                        const std::string& askingTestCaption,
                        const std::string& askingDeviceCaption, int32_t testLoop,
                        int32_t testRecordNum, bool superLedLayout) {
    testName = askingTest;
    deviceName = askingDevice;
    testCaption = askingTestCaption;
    deviceCaption = askingDeviceCaption;
    loop = testLoop;
    recordNum = testRecordNum;
    superLed = superLedLayout;
}

std::string Prompt::ask(const std::string& message, const std::vector<std::string>& choices,
                        const std::string& type, const std::string& width,
                        const std::string& height) {
    options = choices;

    XmlObject question = XmlObject::named(TagNames::diagPrompt);
    question.setAttribute(TagNames::test, testName);
    question.setAttribute(TagNames::device, deviceName);
    question.setAttribute(TagNames::type, type);
    question.setAttribute(TagNames::width, width);
    question.setAttribute(TagNames::height, height);
    question.setAttribute(TagNames::loop, std::to_string(loop));
    question.setAttribute(TagNames::recordNum, std::to_string(recordNum));
    if (superLed) {
        question.setAttribute(TagNames::titleCaption, translate("Super LED Test"));
    }
    question.setText(message);

    LedImageTable table;
    if (superLed) {
        table = ledImageTable();
    }
    for (size_t i = 0; i < options.size(); ++i) {
        XmlObject option = XmlObject::named(TagNames::option);
        option.setAttribute(TagNames::caption, translate(options[i]));
        // Options past the table's rows get neither hotkey nor image.
        if (superLed && i < table.kinds.size()) {
            option.setAttribute(TagNames::hotkey, table.hotkeys[i]);
            option.setAttribute(TagNames::image, table.images[i]);
        }
        question.addChild(std::move(option));
    }

    const std::string& shownDevice = deviceCaption.empty() ? deviceName : deviceCaption;
    const std::string& shownTest = testCaption.empty() ? testName : testCaption;
    output(translate("Test Prompts User"), shownDevice + " - " + shownTest + ";" + message);

    std::string answerText = exchange(question.toText());
    if (answerText.empty()) {
        return "";  // no component, or the host answered nothing
    }
    const XmlObject answer = XmlObject::fromText(answerText);
    return answer.getAttribute(TagNames::value);
}

// The test caption falls back to the name already here. A device's empty caption is passed on as
// it is, and ask() then shows the device name.
void setPromptContext(Prompt& prompt, const Test& test) {
    const Device* device = test.device;
    prompt.setContext(test.name, device != nullptr ? device->name : "no device name",
                      test.caption.empty() ? test.name : test.caption,
                      device != nullptr ? device->caption : "no device caption", test.loop,
                      test.recordNum, test.superLedTest);
}

std::string questionForTry(const std::string& message, int32_t currentTry) {
    if (currentTry <= 1) {
        return message;
    }
    // The message is joined on rather than passed through formatText(), so a percent sign in it is
    // not taken for a format. With "try" left untranslated, "Ready?" on try 2 becomes "Ready? (try
    // #2)".
    return message + formatText(" (%s #%d)", translate("try").c_str(), currentTry);
}

// The test's side of a question.

std::string Test::promptUser(const std::string& message, const std::vector<std::string>& options,
                             const std::string& type, const std::string& width,
                             const std::string& height) {
    // Checked first, so a refused question changes neither the prompt nor the test's state.
    if (!interactive) {
        throw MdaError("Invalid Prompt: test is not interactive", "");
    }
    // Created on first use; a prompt installed with setPrompt() is kept.
    if (!prompt) {
        prompt = std::make_unique<Prompt>();
    }
    std::string question = questionForTry(message, currentTry);
    // Refreshed for each question, since loop, record number and layout can differ from one run to
    // the next.
    setPromptContext(*prompt, *this);
    currentState = TagNames::waitingForPrompt;
    std::string answer;
    try {
        answer = prompt->ask(question, options, type, width, height);
    } catch (...) {
        // Without this, an exception from the exchange would leave the test marked as waiting
        // while its run goes on to handle the error.
        currentState = TagNames::running;
        throw;
    }
    currentState = TagNames::running;
    return answer;
}

int32_t Test::promptChoice(const std::string& message, const std::vector<std::string>& options,
                           const std::string& type, const std::string& width,
                           const std::string& height) {
    // The answer must begin with the number of the choice; text after the digits is ignored.
    return leadingDecimal(promptUser(message, options, type, width, height));
}

int32_t Test::promptButtons(const std::string& message, const std::string& button1,
                            const std::string& button2, const std::string& button3,
                            const std::string& button4) {
    // The first button is included even when empty, the others only when they have text. Gaps
    // close up: with button2 empty, button3 moves to index 1, so callers must count only the
    // buttons shown.
    std::vector<std::string> buttons{button1};
    for (const std::string* other : {&button2, &button3, &button4}) {
        if (!other->empty()) {
            buttons.push_back(*other);
        }
    }
    return promptChoice(message, buttons, "button", "500", "200");
}

ConcurrentPrompt* Test::startConcurrentPrompt(const std::string& message,
                                              const std::vector<std::string>& options,
                                              const std::string& type, const std::string& width,
                                              const std::string& height) {
    auto concurrent =
        std::make_unique<ConcurrentPrompt>(*this, message, options, type, width, height);
    // The plain pointer is taken before ownership moves into the list. The list holds the object
    // before it starts, and the returned pointer is good only as long as the list keeps it.
    ConcurrentPrompt* started = concurrent.get();
    concurrentPrompts.push_back(std::move(concurrent));
    started->start();
    return started;
}

// The kinds are offered in table order, so that ledDeviceKind() can use the resulting choice as a
// row of the same table.
ConcurrentPrompt* Test::askLedDevice() {
    return startConcurrentPrompt(translate("Select the device that its LED is blinking"),
                                 ledImageTable().kinds, "button", "500", "200");
}

std::string Test::ledDeviceKind(const ConcurrentPrompt& concurrentPrompt) const {
    int32_t row = concurrentPrompt.choice;
    LedImageTable table = ledImageTable();
    // Twelve kinds make rows 0 to 11 valid: choice 3 gives "Floppy Drive", while -1 or 12 gives
    // empty text.
    if (row < 0 || static_cast<size_t>(row) >= table.kinds.size()) {
        return "";
    }
    return table.kinds[row];
}

// The former prompt is destroyed here, so no pointer or reference to it may be used afterwards.
void Test::setPrompt(std::unique_ptr<Prompt> newPrompt) {
    // The test always has a prompt to ask with.
    prompt = newPrompt ? std::move(newPrompt) : std::make_unique<Prompt>();
}
