#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Natural name order: runs of digits compare by value, so mouse2 < mouse10.
// Negative, 0 or positive like strcmp.
int naturalCompare(const std::string& a, const std::string& b);

// Tab, line feed, carriage return and space.
bool isBlank(char c);

// The first `length` characters (all when 0) without leading and trailing blanks.
std::string trim(const std::string& text, size_t length = 0);

// Whole-text conversions; refused inputs are logged and thrown as std::invalid_argument,
// std::underflow_error or std::overflow_error.
int32_t parselong(const std::string& text, int base);
uint32_t parseulong(const std::string& text, int base);
double parsedouble(const std::string& text);
