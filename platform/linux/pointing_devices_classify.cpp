// Which input nodes are pointing devices, and of which kind, from the capability bitmaps alone.
#include <linux/input.h>

#include <cctype>
#include <climits>
#include <cstddef>

#include "platform/pointing_devices.h"

namespace {

constexpr unsigned kWordBits = sizeof(unsigned long) * CHAR_BIT;

bool hasBit(const std::vector<unsigned long>& words, unsigned bit) {
    return bit / kWordBits < words.size() && ((words[bit / kWordBits] >> (bit % kWordBits)) & 1UL);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool containsNoCase(const std::string& text, const std::string& lowerNeedle) {
    if (lowerNeedle.size() > text.size()) {
        return false;
    }
    for (size_t start = 0; start + lowerNeedle.size() <= text.size(); ++start) {
        size_t i = 0;
        while (i < lowerNeedle.size() &&
               std::tolower(static_cast<unsigned char>(text[start + i])) == lowerNeedle[i]) {
            ++i;
        }
        if (i == lowerNeedle.size()) {
            return true;
        }
    }
    return false;
}

uint32_t interfaceForBus(unsigned long bustype) {
    switch (bustype) {
        case BUS_USB:
            return kDeviceInterfaceUsb;
        case BUS_I8042:
            return kDeviceInterfacePs2;
        case BUS_RS232:
            return kDeviceInterfaceSerial;
        case BUS_HIL:
            return kDeviceInterfaceHil;
        case BUS_ADB:
            return kDeviceInterfaceAdb;
        default:
            return kDeviceInterfaceOther;
    }
}

}  // namespace

bool dvmParseInputBitmap(const std::string& text, std::vector<unsigned long>& words) {
    std::vector<unsigned long> mostSignificantFirst;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
            ++i;
            continue;
        }
        unsigned long word = 0;
        size_t digits = 0;
        for (; i < text.size() && hexDigit(text[i]) >= 0; ++i, ++digits) {
            if (digits == kWordBits / 4) {
                return false;  // wider than a word
            }
            word = (word << 4) | static_cast<unsigned long>(hexDigit(text[i]));
        }
        if (digits == 0) {
            return false;
        }
        mostSignificantFirst.push_back(word);
    }
    if (mostSignificantFirst.empty()) {
        return false;
    }
    words.assign(mostSignificantFirst.rbegin(), mostSignificantFirst.rend());
    return true;
}

std::optional<PointingClassification> dvmClassifyInputNode(const InputNodeTexts& texts) {
    std::vector<unsigned long> ev, key, rel, abs, props, bus;
    if (!dvmParseInputBitmap(texts.ev, ev) || !dvmParseInputBitmap(texts.key, key) ||
        !dvmParseInputBitmap(texts.rel, rel) || !dvmParseInputBitmap(texts.abs, abs) ||
        !dvmParseInputBitmap(texts.bustype, bus) || bus.size() != 1) {
        return std::nullopt;
    }
    // Kernels before the property bitmap existed: no properties.
    if (texts.properties.empty()) {
        props.assign(1, 0);
    } else if (!dvmParseInputBitmap(texts.properties, props)) {
        return std::nullopt;
    }
    if (bus[0] == BUS_VIRTUAL) {
        return std::nullopt;
    }

    PointingClassification result;
    for (unsigned code = BTN_LEFT; code <= BTN_TASK; ++code) {
        if (hasBit(key, code)) {
            ++result.numberOfButtons;
        }
    }
    const bool keys = hasBit(ev, EV_KEY);
    const bool relative = keys && hasBit(ev, EV_REL) && hasBit(rel, REL_X) && hasBit(rel, REL_Y) &&
                          result.numberOfButtons > 0;
    const bool absolute =
        keys && hasBit(ev, EV_ABS) && hasBit(abs, ABS_X) && hasBit(abs, ABS_Y) &&
        (hasBit(key, BTN_TOUCH) || hasBit(key, BTN_TOOL_FINGER) || hasBit(key, BTN_LEFT));
    if (!relative && !absolute) {
        return std::nullopt;
    }

    if (hasBit(props, INPUT_PROP_POINTING_STICK)) {
        result.pointingType = kPointingTypeTrackPoint;
    } else if (hasBit(props, INPUT_PROP_DIRECT) && hasBit(abs, ABS_X)) {
        result.pointingType = kPointingTypeTouchScreen;
    } else if (absolute && !relative) {
        result.pointingType = kPointingTypeGlidePoint;
    } else if (containsNoCase(texts.name, "trackball")) {
        result.pointingType = kPointingTypeTrackBall;
    } else {
        result.pointingType = kPointingTypeMouse;
    }
    result.deviceInterface = interfaceForBus(bus[0]);
    return result;
}
