/*
 * Walks a text character by character with xmlCharacterAt and builds a copy in which each
 * character XML cannot carry becomes a question mark; the two public functions differ only in
 * whether the bytes that end an attribute value survive.
 */
#include "xml/xml_characters.h"

namespace {

// Where setAttribute cuts a value.
bool endsAttributeValue(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFF;
}

std::string replaceNonXml(const std::string& text, bool keepValueEnds) {
    std::string result;
    result.reserve(text.size());
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const XmlCharacter character = xmlCharacterAt(at, end);
        if (keepValueEnds && endsAttributeValue(static_cast<unsigned char>(*at))) {
            result += *at;
            ++at;
            continue;
        }
        if (character.carried) {
            result.append(at, character.length);
        } else {
            // A whole U+FFFE gives one mark for its three bytes, a cut-off sequence one per byte.
            result += '?';
        }
        at += character.length;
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
