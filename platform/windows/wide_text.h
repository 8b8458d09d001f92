#pragma once

#include <cstddef>
#include <string>

// UTF-8 for UTF-16 text of at most `length` units; it ends early at a NUL unit. Texts that do
// not convert give an empty string.
std::string utf8FromUtf16(const wchar_t* text, size_t length);

// UTF-16 for UTF-8 text; bytes that are no UTF-8 become replacement characters.
std::wstring utf16FromUtf8(const std::string& text);
