#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Byte-wise comparison of texts as if zero-terminated (a zero byte ends a text), with A-Z taken
// as a-z; negative, 0 or positive like strcmp. Every match of an element, attribute or command
// name uses it. With a count, at most that many leading characters are compared (the whole
// texts when count is 0).
int compareNoCase(std::string_view a, std::string_view b);
int compareNoCase(std::string_view a, std::string_view b, size_t count);

// Natural name order: runs of digits compare by value, so mouse2 < mouse10.
// Negative, 0 or positive like strcmp.
int naturalCompare(const std::string& a, const std::string& b);

// Tab, line feed, carriage return and space. Inline: the XML parser asks it for every byte.
inline bool isBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The first `length` characters (all when 0) without leading and trailing blanks.
std::string trim(const std::string& text, size_t length = 0);

// The leading number of a text: optional sign, then decimal digits (saturated to 32 bits);
// 0 when there are none.
int32_t leadingDecimal(const std::string& text);

// Whole-text conversions; refused inputs are logged and thrown as std::invalid_argument,
// std::underflow_error or std::overflow_error.
int32_t parselong(const std::string& text, int base);
uint32_t parseulong(const std::string& text, int base);
double parsedouble(const std::string& text);
