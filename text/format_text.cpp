/*
 * Builds strings from printf-style formats and checks translated formats before they are used.
 * formatText hands its arguments to formatTextV, which measures first and then writes.
 * translatedFormat lets takesConversions compare the translation with what the caller will pass,
 * and returns the English text on a mismatch.
 */
#include "text/format_text.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "text/translator.h"

std::string formatTextV(const char* format, va_list arguments) {
    va_list measure;
    // Measuring uses up an argument list, so it runs on a copy and leaves the original for the
    // second pass.
    va_copy(measure, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return std::string();
    }
    // The extra byte holds the closing zero: "abc" measures 3 and needs 4, or its last character
    // would be cut.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data());  // up to the first zero byte, like the C text
}

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatTextV(format, arguments);
    va_end(arguments);
    return text;
}

namespace {

// Whether `format` holds exactly `count` conversions, each with only the given flags, a width,
// an optional precision and one of the given conversion characters; "%%" is no conversion.
bool takesConversions(std::string_view format, std::string_view flags, bool precision,
                      std::string_view conversions, int count) {
    int found = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (++i < format.size() && format[i] == '%') {
            continue;
        }
        while (i < format.size() && flags.find(format[i]) != std::string_view::npos) {
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
        }
        if (precision && i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                ++i;
            }
        }
        // With flags "-" and precision allowed, "%-5.2s" arrives here at its s and counts. A lone
        // "%" at the end, a "*" width, a length such as in "%ld" and a numbered "%1$s" are all
        // refused, since they do not fit the plain arguments passed.
        if (i >= format.size() || conversions.find(format[i]) == std::string_view::npos) {
            return false;
        }
        ++found;
    }
    return found == count;
}

}  // namespace

std::string translatedFormat(const char* englishFormat, FormatArgument argument, int count) {
    std::string format = translate(englishFormat);
    bool safe = false;
    switch (argument) {
        case FormatArgument::text:
            safe = takesConversions(format, "-", true, "s", count);
            break;
        case FormatArgument::hexNumber:
            safe = takesConversions(format, "-+ #0", false, "xX", count);
            break;
        case FormatArgument::decimalNumber:
            safe = takesConversions(format, "-+ 0", false, "di", count);
            break;
    }
    return safe ? format : std::string(englishFormat);
}
