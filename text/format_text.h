#pragma once

#include <cstdarg>
#include <string>
#include <vector>

// printf-style formatting into a string of exactly the formatted length.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextV(const char* format, va_list arguments)
    __attribute__((format(printf, 1, 0)));

// Kinds of the conversions a format of the library takes (an int for decimalNumber).
enum class FormatArgument { text, hexNumber, decimalNumber };

// The translation of `englishFormat`, or the English format itself when the translation does
// not take exactly `count` conversions of that kind: a dictionary is outside input, and any
// other format would make printf read arguments that are not there.
std::string translatedFormat(const char* englishFormat, FormatArgument argument, int count = 1);
// The same for a format that takes one conversion of each kind, in this order.
std::string translatedFormat(const char* englishFormat,
                             const std::vector<FormatArgument>& arguments);
