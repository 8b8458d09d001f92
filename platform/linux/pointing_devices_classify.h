#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointing_device_class.h"

// The texts an input node publishes about itself, as the kernel writes them.
struct InputNodeTexts {
    std::string ev, key, rel, abs;  // capability bitmaps
    std::string properties;         // input property bitmap; empty when not published
    std::string bustype;            // four hex digits
    std::string name;               // without the line end; empty when not published
};

// What the classification of an input node found out.
struct PointingClassification {
    uint32_t pointingType = kPointingTypeMouse;
    uint32_t numberOfButtons = 0;
    uint32_t deviceInterface = kDeviceInterfaceOther;
};

// Parses a capability bitmap: hexadecimal words of unsigned long size, most significant word
// first, separated by blanks. words[0] is the least significant word. False for anything else.
bool parseInputBitmap(const std::string& text, std::vector<unsigned long>& words);

// Classifies an input node as a user would: mice, trackballs, pointing sticks, touchpads and the
// absolute pointers of virtual machines are pointing devices; tablets, their pads and
// touchscreens are not. Empty when the node is no pointing device (or its texts do not parse);
// `leftOutBecause`, when given, then says why in a few words ("tablet", "touchscreen",
// "virtual bus", "no pointer motion with buttons", "capabilities that do not parse").
std::optional<PointingClassification> classifyInputNode(const InputNodeTexts& texts,
                                                        std::string* leftOutBecause = nullptr);
