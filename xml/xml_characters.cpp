/*
 * Turns arbitrary bytes into text that XML can hold by copying it piece by piece into a new
 * string. Both public functions run the same loop and differ only in whether bytes that end an
 * attribute value are passed through. At each position the loop first measures the UTF-8 sequence,
 * then judges the character it forms, so the second test relies on a length that is not zero.
 */
#include "xml/xml_characters.h"

#include <cstddef>

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence at `at` (1 to 4), or 0 when the bytes there do not form one.
// Overlong forms, surrogates and code points above U+10FFFF are refused.
size_t sequenceLength(const std::string& text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // Narrowing the second byte is enough to refuse bad forms: E0 80 80 would be overlong, and
        // ED A0 80 would be the surrogate U+D800.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Must precede the reads below; a sequence cut off by the end of the text counts as malformed.
    if (at + length > text.size()) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 0;
        }
    }
    return length;
}

bool isXmlCharacter(const std::string& text, size_t at, size_t length) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (length == 1) {
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    }
    // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
    return !(length == 3 && c == 0xEF && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
             static_cast<unsigned char>(text[at + 2]) >= 0xBE);
}

// Where setAttribute cuts a value.
bool endsAttributeValue(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFF;
}

std::string replaceNonXml(const std::string& text, bool keepValueEnds) {
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        const size_t length = sequenceLength(text, at);
        // Tested before the length, because 0xFF forms no sequence and would otherwise become "?".
        if (keepValueEnds && endsAttributeValue(c)) {
            result += text[at];
            ++at;
        } else if (length == 0) {
            result += '?';
            ++at;
        } else if (!isXmlCharacter(text, at, length)) {
            result += '?';
            at += length;
        } else {
            result.append(text, at, length);
            at += length;
        }
    }
    return result;
}

}  // namespace

std::string xmlCharactersOnly(const std::string& text) {
    return replaceNonXml(text, false);
}

std::string xmlAttributeCharactersOnly(const std::string& text) {
    return replaceNonXml(text, true);
}
