#pragma once

#include <cstddef>
#include <string>

// The character that starts at `at` (before `end`): how many bytes it takes and whether XML 1.0
// carries it. A byte that begins no complete UTF-8 sequence is one character that XML cannot
// carry; overlong forms, surrogates, code points above U+10FFFF, control characters other than
// tab, line feed and carriage return, and U+FFFE and U+FFFF cannot be carried either.
struct XmlCharacter {
    std::size_t length;
    bool carried;
};

inline XmlCharacter xmlCharacterAt(const char* at, const char* end) {
    const auto c = static_cast<unsigned char>(*at);
    if (c < 0x80) {
        return {1, c >= 0x20 || c == '\t' || c == '\n' || c == '\r'};
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false};
    }
    if (end - at < static_cast<std::ptrdiff_t>(length)) {
        return {1, false};
    }
    const auto second = static_cast<unsigned char>(at[1]);
    if (second < low || second > high) {
        return {1, false};
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((static_cast<unsigned char>(at[i]) & 0xC0) != 0x80) {
            return {1, false};
        }
    }
    // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
    const bool nonCharacter =
        length == 3 && c == 0xEF && second == 0xBF && static_cast<unsigned char>(at[2]) >= 0xBE;
    return {length, !nonCharacter};
}

// The text with what XML 1.0 cannot carry replaced by "?": control characters other than tab,
// line feed and carriage return, bytes that do not form UTF-8 (one "?" each), and the
// characters U+FFFE and U+FFFF. A text that XML can carry comes back unchanged.
std::string xmlCharactersOnly(const std::string& text);

// The same for a value bound for setAttribute, which cuts a value at its first control
// character or 0xFF: those bytes stay, so that the value is cut where it always was.
std::string xmlAttributeCharactersOnly(const std::string& text);
