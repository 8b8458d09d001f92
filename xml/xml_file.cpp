#include <cstring>
#include <fstream>
#include <utility>

#include "platform/file_read.h"
#include "platform/utf8_path.h"
#include "runtime/debug_log.h"
#include "runtime/text_compare.h"
#include "xml/xml_object.h"
#include "xml/xml_output.h"

namespace {

// Any printable ASCII text of 67 characters serves; the same key scrambles and unscrambles.
constexpr char kScrambleKey[] =
    "Qw7#Lp2!Zx9$Mn4%Bv6^Ct1&Dr8*Ek3(Fs5)Gy0-Hu2+Ji7=Ko4[Lz9]Ma1{Nb6}Oc3";
constexpr size_t kScrambleKeyLength = sizeof(kScrambleKey) - 1;
static_assert(kScrambleKeyLength == 67);

// The whole file, read under the whole-file lock (a lock that cannot be had does not stop the
// read). False when the file cannot be opened, is empty or begins with a zero byte; anything at
// the path that is not a readable regular file is logged.
bool readWholeFile(const std::string& path, std::string& content) {
    FileReadResult file = readRegularFile(path, {.lock = true});
    if (existsButUnread(file.status)) {
        debugLog("Not reading %s: %s\n", path.c_str(), file.reason.c_str());
    }
    content = std::move(file.content);
    return file.status == FileReadStatus::read && !content.empty() && content[0] != '\0';
}

// Creates or truncates the file; false when it cannot be opened or not every byte is written.
bool writeWholeFile(const std::string& path, const std::string& text) {
    std::ofstream file(utf8Path(path), std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    return !file.fail();
}

// Shifts `length` bytes by the key, starting at `keyIndex`, which moves on past them.
void shift(char* bytes, size_t length, bool forward, size_t& keyIndex) {
    for (size_t i = 0; i < length; ++i) {
        const auto key = static_cast<unsigned char>(kScrambleKey[keyIndex]);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        bytes[i] = static_cast<char>(forward ? byte + key : byte - key);
        keyIndex = keyIndex + 1 == kScrambleKeyLength ? 0 : keyIndex + 1;
    }
}

void shift(std::string& text, bool forward) {
    size_t keyIndex = 0;
    shift(text.data(), text.size(), forward, keyIndex);
}

}  // namespace

void XmlObject::scramble(std::string& text) {
    shift(text, true);
}

void XmlObject::unscramble(std::string& text) {
    shift(text, false);
}

bool XmlObject::loadFile(const std::string& path, bool scrambled, bool indexed, int32_t which) {
    std::string content;
    if (!readWholeFile(path, content)) {
        return false;
    }
    clear();
    parent = nullptr;
    if (scrambled) {
        unscramble(content);
    }
    const char* start = content.c_str();
    // A whole document needs no record bounds.
    if (!indexed && which < 0) {
        parse(start, nullptr, false, false);
        return true;
    }
    // The text ends at its first zero byte; trailing blanks do not start another record.
    const char* end = start + std::strlen(start);
    while (end > start && isBlank(end[-1])) {
        --end;
    }

    bool loaded = false;
    if (indexed) {
        name = "xmlIndex";
        int32_t number = 0;
        for (const char* at = start; at != nullptr && at < end; ++number) {
            XmlObject record;
            const char* next = record.parse(at, nullptr, false, true);
            if (next == nullptr) {
                break;
            }
            if (which < 0 || which == number) {
                addChild(std::move(record));
                loaded = true;
            }
            if (which == number) {
                break;
            }
            at = next;
        }
    } else {
        int32_t number = 0;
        for (const char* at = start; at != nullptr && at < end; ++number) {
            XmlObject scratch;
            const char* next = scratch.parse(at, nullptr, false, true);
            if (next == nullptr) {
                break;
            }
            if (number == which) {
                parse(at, nullptr, false, false);
                loaded = true;
                break;
            }
            at = next;
        }
    }
    return loaded;
}

// The text is written in pieces as the writer makes them, so that a large document never
// stands whole in memory a second time.
bool XmlObject::saveFile(const std::string& path, bool scrambled) {
    std::ofstream file(utf8Path(path), std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        return false;
    }
    size_t keyIndex = 0;
    std::string shifted;
    PieceOutput output([&](const char* piece, size_t length) {
        if (scrambled) {
            shifted.assign(piece, length);
            shift(shifted.data(), length, true, keyIndex);
            piece = shifted.data();
        }
        file.write(piece, static_cast<std::streamsize>(length));
    });
    writeTo(output, 0, false, true);
    output.finish();
    file.close();
    return !file.fail();
}

bool XmlObject::removeEntry(const std::string& path, int32_t index, bool scrambled) {
    std::string content;
    if (!readWholeFile(path, content)) {
        return false;
    }
    if (scrambled) {
        unscramble(content);
    }
    content.resize(std::strlen(content.c_str()));

    // Each record's span runs from the end of the previous span to the first non-blank
    // character after the record, so the spans cover the text without gaps.
    const char* start = content.c_str();
    const char* end = start + content.size();
    const char* spanStart = start;
    bool removed = false;
    for (int32_t number = 0; spanStart < end; ++number) {
        XmlObject scratch;
        const char* next = scratch.parse(spanStart, nullptr, false, true);
        if (next == nullptr) {
            break;
        }
        while (next < end && isBlank(*next)) {
            ++next;
        }
        if (number == index) {
            content.erase(static_cast<size_t>(spanStart - start),
                          static_cast<size_t>(next - spanStart));
            removed = true;
            break;
        }
        spanStart = next;
    }
    if (!removed) {
        return false;
    }
    if (scrambled) {
        scramble(content);
    }
    return writeWholeFile(path, content);
}
