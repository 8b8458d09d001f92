#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting into a string of exactly the formatted length.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextV(const char* format, va_list arguments)
    __attribute__((format(printf, 1, 0)));
