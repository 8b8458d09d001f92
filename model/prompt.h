#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Test;

// The super LED layout: one row per device kind, as three parallel lists.
struct LedImageTable {
    std::vector<std::string> kinds;
    std::vector<std::string> images;
    std::vector<std::string> hotkeys;
};

// Built fresh on every call.
LedImageTable ledImageTable();

// Asks the user one question through the host and hands back the answer text.
class Prompt {
  public:
    std::string testName;
    std::string deviceName;
    std::string testCaption;
    std::string deviceCaption;
    int32_t loop = 0;
    int32_t recordNum = 0;
    bool superLed = false;
    std::vector<std::string> options;  // of the last question

    Prompt();
    Prompt(const Prompt& other) = default;
    Prompt& operator=(const Prompt& other) = default;
    virtual ~Prompt();

    // A diagEvent through the component, when there is one.
    virtual void output(const std::string& caption, const std::string& text);
    // The host's answer to an event text; empty without a component.
    virtual std::string exchange(const std::string& eventText);

    void setContext(const std::string& testName, const std::string& deviceName,
                    const std::string& testCaption, const std::string& deviceCaption, int32_t loop,
                    int32_t recordNum, bool superLed);
    // Sends the diagPrompt and returns the answer's value attribute (empty when absent).
    std::string ask(const std::string& message, const std::vector<std::string>& options,
                    const std::string& type, const std::string& width, const std::string& height);
};

// The context of a question asked by `test`: its names and captions (with the stand-ins for a
// missing device), loop, recordNum and the super LED layout.
void setPromptContext(Prompt& prompt, const Test& test);
// The question text on try `currentTry`: the message, with the try number from the second on.
std::string questionForTry(const std::string& message, int32_t currentTry);
