#include "text/format_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/debug_log.h"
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

constexpr size_t kNoNumber = static_cast<size_t>(-1);

// One conversion of a format: its width and precision (kNoNumber when absent).
struct Conversion {
    size_t width = kNoNumber;
    size_t precision = kNoNumber;
};

// A decimal number at `i`, saturating; kNoNumber when there is no digit.
size_t readNumber(std::string_view format, size_t& i) {
    if (i >= format.size() || format[i] < '0' || format[i] > '9') {
        return kNoNumber;
    }
    size_t value = 0;
    for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
        value = value > (kNoNumber - 1) / 10 ? kNoNumber - 1 : value * 10 + (format[i] - '0');
    }
    return value;
}

// How a conversion of one kind may look: its flags, whether it takes a precision, its
// conversion characters.
struct ConversionForm {
    std::string_view flags;
    bool precision;
    std::string_view characters;
};

ConversionForm formOf(FormatArgument argument) {
    switch (argument) {
        case FormatArgument::text:
            return {"-", true, "s"};
        case FormatArgument::hexNumber:
            return {"-+ #0", false, "xX"};
        case FormatArgument::decimalNumber:
            return {"-+ 0", false, "di"};
    }
    return {"", false, ""};
}

// The conversions of `format` when it holds exactly one conversion of each of `arguments`, in
// that order, each with only its kind's flags, an optional width, an optional precision (where
// the kind takes one) and one of its conversion characters; "%%" is no conversion.
std::optional<std::vector<Conversion>> conversionsOf(std::string_view format,
                                                     const std::vector<FormatArgument>& arguments) {
    std::vector<Conversion> found;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            continue;
        }
        if (found.size() >= arguments.size()) {
            return std::nullopt;
        }
        const ConversionForm form = formOf(arguments[found.size()]);
        while (i < format.size() && form.flags.find(format[i]) != std::string_view::npos) {
            ++i;
        }
        Conversion conversion;
        conversion.width = readNumber(format, i);
        if (form.precision && i < format.size() && format[i] == '.') {
            ++i;
            conversion.precision = readNumber(format, i);
            if (conversion.precision == kNoNumber) {
                conversion.precision = 0;  // "%.s": precision zero
            }
        }
        if (i >= format.size() || form.characters.find(format[i]) == std::string_view::npos) {
            return std::nullopt;
        }
        found.push_back(conversion);
    }
    if (found.size() != arguments.size()) {
        return std::nullopt;
    }
    return found;
}

// A number of the translation is only allowed where the English format has one at least as
// large: a dictionary must not be able to make a text of any size.
bool withinEnglish(size_t translated, size_t english) {
    return translated == kNoNumber || (english != kNoNumber && translated <= english);
}

bool withinEnglish(const std::vector<Conversion>& translated,
                   const std::vector<Conversion>& english) {
    for (size_t i = 0; i < translated.size(); ++i) {
        if (!withinEnglish(translated[i].width, english[i].width) ||
            !withinEnglish(translated[i].precision, english[i].precision)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string translatedFormat(const char* englishFormat,
                             const std::vector<FormatArgument>& arguments) {
    std::string format = translate(englishFormat);
    const auto translated = conversionsOf(format, arguments);
    if (!translated) {
        return englishFormat;
    }
    const auto english = conversionsOf(englishFormat, arguments);
    if (english && !withinEnglish(*translated, *english)) {
        debugLog(
            "Translation \"%s\" of \"%s\" not used: its width or precision exceeds the "
            "English one\n",
            format.c_str(), englishFormat);
        return englishFormat;
    }
    return format;
}

std::string translatedFormat(const char* englishFormat, FormatArgument argument, int count) {
    return translatedFormat(englishFormat, std::vector<FormatArgument>(
                                               static_cast<size_t>(std::max(count, 0)), argument));
}
