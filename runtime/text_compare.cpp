#include "runtime/text_compare.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "runtime/debug_log.h"

namespace {

// The number the digits at `at` start, saturated to 32 bits like a 32-bit strtol. `zerosEnd`
// carries the end of a run of zeros from one position to the next, so that long digit runs
// are walked once and not again at every position inside them.
int64_t leadingNumber(const std::string& text, size_t at, size_t& zerosEnd) {
    // The stored end is behind `at` once the comparison has moved past that run; otherwise it is
    // still right. In "a0001" position 1 finds the end 4, and positions 2 and 3 reuse it.
    if (zerosEnd < at) {
        zerosEnd = at;
    }
    while (zerosEnd < text.size() && text[zerosEnd] == '0') {
        ++zerosEnd;
    }
    int64_t value = 0;
    for (size_t i = zerosEnd; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Leaving at the first value above the limit keeps the next multiplication from
        // overflowing, however many digits follow.
        if (value > INT32_MAX) {
            return INT32_MAX;
        }
    }
    return value;
}

template <class Failure>
[[noreturn]] void refuse(const std::string& message) {
    debugLog("%s\n", message.c_str());
    throw Failure(message);
}

// Converts as a 32-bit `long` would: the value saturates at the 32-bit limits.
int32_t saturate32(long long value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// Skips the same white space as strtoull, so the sign seen here is the one the conversion used.
bool startsNegative(const std::string& text) {
    for (char c : text) {
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            continue;
        }
        return c == '-';
    }
    return false;
}

int lowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

}  // namespace

int compareNoCase(std::string_view a, std::string_view b) {
    return compareNoCase(a, b, 0);
}

int compareNoCase(std::string_view a, std::string_view b, size_t count) {
    for (size_t i = 0; count == 0 || i < count; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : '\0');
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : '\0');
        const int difference = lowerAscii(x) - lowerAscii(y);
        if (difference != 0 || x == 0) {
            return difference;
        }
    }
    return 0;
}

// The loop goes on only while the characters are equal, so both texts are identical before `p`.
// For mouse2 and mouse10 position 5 gives 2 - 10 = -8, so the result is -1.
int naturalCompare(const std::string& a, const std::string& b) {
    const char* textA = a.c_str();
    const char* textB = b.c_str();
    size_t p = 0;
    size_t zerosA = 0;
    size_t zerosB = 0;
    int64_t r = 0;
    while (r == 0) {
        bool endA = p >= a.size();
        bool endB = p >= b.size();
        if (endA && endB) {
            break;
        }
        char ca = endA ? '\0' : textA[p];
        char cb = endB ? '\0' : textB[p];
        if (ca >= '0' && ca <= '9' && cb >= '0' && cb <= '9') {
            r = leadingNumber(a, p, zerosA) - leadingNumber(b, p, zerosB);
        }
        if (r == 0) {
            // Decides when the numbers are equal: a01 and a1 both give 1, then '0' before '1' puts
            // a01 first. Characters compare as signed, so bytes from 0x80 up come before ASCII and
            // before the end of a text.
            r = static_cast<signed char>(ca) - static_cast<signed char>(cb);
        }
        ++p;
    }
    if (r == 0 && a.size() != b.size()) {
        // Only possible with embedded zero bytes: texts are equal only when identical.
        r = a.size() < b.size() ? -1 : 1;
    }
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string trim(const std::string& text, size_t length) {
    // A length past the end is cut to the text. If all characters are blank, `start` meets `end`
    // and the result is empty.
    size_t end = (length == 0 || length > text.size()) ? text.size() : length;
    size_t start = 0;
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(start, end - start);
}

int32_t parselong(const std::string& text, int base) {
    if (text.empty()) {
        refuse<std::invalid_argument>("parselong string to parse has size 0");
    }
    errno = 0;
    char* end = nullptr;
    long long converted = std::strtoll(text.c_str(), &end, base);
    // The number must reach the end of the text: " 12" passes because strtoll skips leading
    // blanks, "12 " is refused.
    if (end != text.c_str() + text.size()) {
        refuse<std::invalid_argument>("parselong invalid argument " + text);
    }
    int32_t value = saturate32(converted);
    // After saturation a limit cannot be told from a value beyond it, so the two limits are
    // refused as well: 2147483647 throws overflow_error.
    if (value == INT32_MIN) {
        refuse<std::underflow_error>("parselong underflow argument " + text);
    }
    if (value == INT32_MAX) {
        refuse<std::overflow_error>("parselong overflow argument " + text);
    }
    return value;
}

uint32_t parseulong(const std::string& text, int base) {
    if (text.empty()) {
        refuse<std::invalid_argument>("parseulong string size 0");
    }
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would be taken for
    // this call's.
    errno = 0;
    char* end = nullptr;
    unsigned long long converted = std::strtoull(text.c_str(), &end, base);
    bool outOfRange = errno == ERANGE;
    if (end != text.c_str() + text.size()) {
        refuse<std::invalid_argument>("parselong invalid argument " + text);
    }
    // As a 32-bit strtoul: a too large magnitude saturates, a negative one is negated.
    bool negative = startsNegative(text);
    // For "-5" strtoull gives 2^64 - 5, and negating that restores 5. The 32-bit negation at the
    // end then gives 4294967291.
    unsigned long long magnitude = negative ? 0 - converted : converted;
    if (outOfRange || magnitude > UINT32_MAX) {
        return UINT32_MAX;
    }
    uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

double parsedouble(const std::string& text) {
    if (text.empty()) {
        refuse<std::invalid_argument>("parsedouble string size 0");
    }
    return std::strtod(text.c_str(), nullptr);
}

int32_t leadingDecimal(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Digits stop adding once the value is past the 32-bit range, which rules out overflow in
        // 64 bits; the rest is only skipped. "12ab" gives 12, and a lone sign gives 0.
        if (value <= static_cast<int64_t>(INT32_MAX) + 1) {
            value = value * 10 + (text[at] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
