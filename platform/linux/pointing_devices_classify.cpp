// Which input nodes are pointing devices, and of which kind, from the capability bitmaps alone.
#include <linux/input.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <string>

#include "platform/linux/pointing_devices_classify.h"

namespace {

// Width of this build's unsigned long, which sets both the word a bit is looked up in and the most
// hex digits a word may have: 16 with 64-bit words, 8 with 32-bit ones.
constexpr unsigned kWordBits = sizeof(unsigned long) * CHAR_BIT;

// HID mice with up to sixteen buttons use every code below BTN_JOYSTICK.
constexpr unsigned kLastMouseButton = BTN_JOYSTICK - 1;

// A bit past the last word reads as unset, so a short bitmap needs no padding. With 64-bit words
// BTN_LEFT (0x110, 272) is bit 16 of words[4].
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

// Only the text is lowered, so a needle with a capital letter in it would never match. The cast
// matters because tolower is undefined for negative char values, which bytes outside ASCII can be.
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

// The codes a node reports: a code counts only when the node reports its event type as well.
struct InputCapabilities {
    std::vector<unsigned long> ev, key, rel, abs, props;

    bool hasKey(unsigned code) const { return hasBit(ev, EV_KEY) && hasBit(key, code); }
    bool hasRel(unsigned code) const { return hasBit(ev, EV_REL) && hasBit(rel, code); }
    bool hasAbs(unsigned code) const { return hasBit(ev, EV_ABS) && hasBit(abs, code); }
    // Properties belong to no event type, so no bit of ev gates them.
    bool hasProperty(unsigned bit) const { return hasBit(props, bit); }

    bool absoluteXY() const { return hasAbs(ABS_X) && hasAbs(ABS_Y); }
    bool direct() const { return hasProperty(INPUT_PROP_DIRECT); }
};

// Both ends of the range are included.
uint32_t countKeys(const InputCapabilities& caps, unsigned first, unsigned last) {
    uint32_t count = 0;
    for (unsigned code = first; code <= last; ++code) {
        count += caps.hasKey(code) ? 1 : 0;
    }
    return count;
}

// Pens, pen displays and tablet pads (which carry BTN_STYLUS so that tablet drivers know them).
bool isTablet(const InputCapabilities& caps) {
    return caps.hasKey(BTN_TOOL_PEN) || caps.hasKey(BTN_STYLUS);
}

// Positions that map onto the screen, or a touch without the finger tool of a touchpad.
bool isTouchscreen(const InputCapabilities& caps) {
    return (caps.absoluteXY() && caps.direct()) ||
           (caps.hasKey(BTN_TOUCH) && !caps.hasKey(BTN_TOOL_FINGER));
}

bool isTouchpad(const InputCapabilities& caps) {
    return caps.absoluteXY() && caps.hasKey(BTN_TOOL_FINGER) && !caps.direct();
}

// The absolute pointers of virtual machines: positions and a left button, no touch.
bool isAbsoluteMouse(const InputCapabilities& caps) {
    return caps.absoluteXY() && caps.hasKey(BTN_LEFT) && !caps.hasKey(BTN_TOOL_FINGER) &&
           !caps.hasKey(BTN_TOUCH) && !caps.direct();
}

// One button in the range is enough. Two axes without a button do not qualify, nor does a node
// that reports only a wheel.
bool isRelativePointer(const InputCapabilities& caps) {
    return caps.hasRel(REL_X) && caps.hasRel(REL_Y) && countKeys(caps, BTN_LEFT, BTN_TASK) > 0;
}

// The order decides: what the node reports about itself wins over its name, so a touchpad with
// "trackball" in its name stays a touchpad. The name is consulted last because a trackball's
// capabilities look like those of a mouse. Absolute pointers end up as mice.
uint32_t pointingTypeOf(const InputCapabilities& caps, const std::string& name) {
    if (caps.hasProperty(INPUT_PROP_POINTING_STICK)) {
        return kPointingTypeTrackPoint;
    }
    if (isTouchpad(caps)) {
        return kPointingTypeTouchPad;
    }
    if (containsNoCase(name, "trackball")) {
        return kPointingTypeTrackBall;
    }
    return kPointingTypeMouse;
}

}  // namespace

bool parseInputBitmap(const std::string& text, std::vector<unsigned long>& words) {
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

namespace {

// Null for a pointing device, otherwise why the node is none.
const char* reasonToLeaveOut(const InputCapabilities& caps, unsigned long bustype) {
    if (bustype == BUS_VIRTUAL) {
        return "virtual bus";
    }
    if (isTablet(caps)) {
        return "tablet";
    }
    if (isTouchscreen(caps)) {
        return "touchscreen";
    }
    if (!isRelativePointer(caps) && !isTouchpad(caps) && !isAbsoluteMouse(caps)) {
        return "no pointer motion with buttons";
    }
    return nullptr;
}

std::optional<PointingClassification> leaveOut(const char* reason, std::string* leftOutBecause) {
    if (leftOutBecause != nullptr) {
        *leftOutBecause = reason;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PointingClassification> classifyInputNode(const InputNodeTexts& texts,
                                                        std::string* leftOutBecause) {
    InputCapabilities caps;
    std::vector<unsigned long> bus;
    if (!parseInputBitmap(texts.ev, caps.ev) || !parseInputBitmap(texts.key, caps.key) ||
        !parseInputBitmap(texts.rel, caps.rel) || !parseInputBitmap(texts.abs, caps.abs) ||
        !parseInputBitmap(texts.bustype, bus) || bus.size() != 1) {
        return leaveOut("capabilities that do not parse", leftOutBecause);
    }
    // Kernels before the property bitmap existed: no properties.
    if (texts.properties.empty()) {
        caps.props.assign(1, 0);
    } else if (!parseInputBitmap(texts.properties, caps.props)) {
        return leaveOut("capabilities that do not parse", leftOutBecause);
    }
    if (const char* reason = reasonToLeaveOut(caps, bus[0])) {
        return leaveOut(reason, leftOutBecause);
    }

    PointingClassification result;
    result.pointingType = pointingTypeOf(caps, texts.name);
    result.numberOfButtons = countKeys(caps, BTN_LEFT, kLastMouseButton);
    result.deviceInterface = interfaceForBus(bus[0]);
    return result;
}
