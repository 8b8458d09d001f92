#pragma once

#include <array>
#include <cstdint>

// The byte classes that the parser and the writer ask about, as one 256-entry table, so that
// loops can step over whole runs of ordinary bytes.
namespace xml_char {

enum Class : uint8_t {
    kBlank = 1,                // tab, line feed, carriage return, space
    kFailsNameTest = 2,        // a name may not begin with it: digits and ASCII punctuation
    kAcceptedInValue = 4,      // kept in an attribute value: tab, LF, CR and 0x20..0xFE
    kScanStop = 8,             // the scanner must look at it: zero, LF, "<", "-" (of "-->"), ">"
    kEscapedInText = 16,       // the writer replaces it in text: tab, LF, CR, "&", "<", ">"
    kEscapedInAttribute = 32,  // ... and in an attribute value, where '"' is replaced too
    kCheckedByWriter = 64,     // the writer does not copy it blindly: every control character,
                               // "&", "<", ">", and every byte from 0x80 (checked as UTF-8)
    kEndsAttributeName = 128,  // the scanner must look at it inside an attribute name: the scan
                               // stops, blanks and "="
};

constexpr std::array<uint8_t, 256> makeTable() {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        uint8_t bits = 0;
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            bits |= kBlank;
        }
        if ((c >= '0' && c <= '9') || (c >= 0x21 && c <= 0x7E && !letterOrDigit)) {
            bits |= kFailsNameTest;
        }
        if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xFE)) {
            bits |= kAcceptedInValue;
        }
        if (c == 0 || c == '\n' || c == '<' || c == '-' || c == '>') {
            bits |= kScanStop;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == '&' || c == '<' || c == '>') {
            bits |= kEscapedInText | kEscapedInAttribute;
        }
        if (c == '"') {
            bits |= kEscapedInAttribute;
        }
        if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>') {
            bits |= kCheckedByWriter;
        }
        if ((bits & (kScanStop | kBlank)) != 0 || c == '=') {
            bits |= kEndsAttributeName;
        }
        table[static_cast<size_t>(c)] = bits;
    }
    return table;
}

inline constexpr std::array<uint8_t, 256> kTable = makeTable();

inline bool is(char c, uint8_t classes) {
    return (kTable[static_cast<unsigned char>(c)] & classes) != 0;
}

// The scan stops as a byte set for the C library's run scanner (strcspn), which tests many
// bytes per step on long runs. The zero byte ends such a scan by itself, so the sets agree with
// the table on every other byte.
inline constexpr char kScanStopSet[] = "\n<->";
// The markup bytes the writer replaces, for scanners that compare many bytes at once; with
// the bytes below 0x20 and from 0x80 they are what the writer checks (an attribute value adds
// '"').
inline constexpr char kWriterMarkupSet[] = "&<>";

constexpr bool setHolds(const char* set, int c) {
    for (; *set != '\0'; ++set) {
        if (static_cast<unsigned char>(*set) == c) {
            return true;
        }
    }
    return false;
}

constexpr bool setMatches(const char* set, uint8_t classes) {
    for (int c = 1; c < 256; ++c) {
        if (setHolds(set, c) != ((kTable[static_cast<size_t>(c)] & classes) != 0)) {
            return false;
        }
    }
    return true;
}

static_assert(setMatches(kScanStopSet, kScanStop));
constexpr bool writerChecksMatch() {
    for (int c = 0; c < 256; ++c) {
        const bool checked = c < 0x20 || c >= 0x80 || setHolds(kWriterMarkupSet, c);
        if (checked != ((kTable[static_cast<size_t>(c)] & kCheckedByWriter) != 0)) {
            return false;
        }
    }
    return true;
}

static_assert(setMatches("\t\n\r&<>", kEscapedInText));
static_assert(writerChecksMatch());
static_assert(setMatches("\t\n\r&<>\"", kEscapedInAttribute));

}  // namespace xml_char
