#pragma once

#include <string>

// The text with what XML 1.0 cannot carry replaced by "?": control characters other than tab,
// line feed and carriage return, bytes that do not form UTF-8 (one "?" each), and the
// characters U+FFFE and U+FFFF. A text that XML can carry comes back unchanged.
std::string xmlCharactersOnly(const std::string& text);

// The same for a value bound for setAttribute, which cuts a value at its first control
// character or 0xFF: those bytes stay, so that the value is cut where it always was.
std::string xmlAttributeCharactersOnly(const std::string& text);
