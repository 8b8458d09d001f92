#include <algorithm>
#include <cstring>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/text_compare.h"
#include "xml/xml_char_class.h"
#include "xml/xml_characters.h"
#include "xml/xml_object.h"

namespace {

// Appends to a std::string whose spare room is opened ahead in steps, so that a piece costs one
// bounds check and one copy; the unused tail is cut off when writing ends.
class TextBuilder {
  public:
    explicit TextBuilder(std::string& out) : out_(out), used_(out.size()) {}
    ~TextBuilder() { out_.resize(used_); }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    void append(const char* text, size_t length) {
        reserve(length);
        std::memcpy(out_.data() + used_, text, length);
        used_ += length;
    }
    void append(const std::string& text) { append(text.data(), text.size()); }
    template <size_t N>
    void append(const char (&text)[N]) {
        append(text, N - 1);
    }
    void append(char c) {
        reserve(1);
        out_[used_++] = c;
    }
    void appendBlanks(size_t count) {
        reserve(count);
        std::memset(out_.data() + used_, ' ', count);
        used_ += count;
    }
    size_t used() const { return used_; }
    // Takes room for `total` bytes at once, where the caller can foresee about that many.
    void expect(size_t total) {
        if (total > out_.capacity()) {
            out_.reserve(total);
        }
    }

  private:
    void reserve(size_t length) {
        if (out_.size() - used_ < length) {
            // The room opened ahead is filled (and so taken from the system) at once; it stays
            // small, while the string's own storage still grows by doubling.
            out_.resize(used_ + length + std::clamp(out_.size(), kLeastStep, kMostStep));
        }
    }

    static constexpr size_t kLeastStep = 256;
    static constexpr size_t kMostStep = 64 * 1024;
    std::string& out_;
    size_t used_;
};

constexpr size_t kForeseeFromChildren = 64;

// The first byte from `p` on that is not copied as it stands (kCheckedByWriter, and '"' in a
// value), or `end`. Where the processor has them, sixteen bytes are tested at a time: one
// signed comparison below 0x20 finds the control characters and every byte from 0x80 at once.
const char* nextChecked(const char* p, const char* const end, bool attributeForm) {
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20);
    // In text, where '"' stays, the comparison repeats one of the markup bytes instead.
    const __m128i quote = _mm_set1_epi8(attributeForm ? '"' : xml_char::kWriterMarkupSet[0]);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_cmplt_epi8(bytes, below), _mm_cmpeq_epi8(bytes, quote));
        for (size_t i = 0; i + 1 < sizeof xml_char::kWriterMarkupSet; ++i) {
            hits = _mm_or_si128(
                hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(xml_char::kWriterMarkupSet[i])));
        }
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    const uint8_t checked =
        xml_char::kCheckedByWriter | (attributeForm ? xml_char::kEscapedInAttribute : 0);
    while (p < end && !xml_char::is(*p, checked)) {
        ++p;
    }
    return p;
}

// A checked byte below 0x80: its reference, or "?" for a control character XML cannot carry.
void appendReplacement(TextBuilder& out, char c) {
    switch (c) {
        case '\t':
            out.append("&#09;");
            break;
        case '\n':
            out.append("&#10;");
            break;
        case '\r':
            out.append("&#13;");
            break;
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        default:
            out.append('?');
            break;
    }
}

// The end of the run of characters from 0x80 on that XML carries, starting at `p`.
const char* afterCarriedUtf8(const char* p, const char* const end) {
    while (p != end && static_cast<unsigned char>(*p) >= 0x80) {
        const XmlCharacter character = xmlCharacterAt(p, end);
        if (!character.carried) {
            break;
        }
        p += character.length;
    }
    return p;
}

// The text with the references of its form; what XML 1.0 in UTF-8 cannot carry becomes "?"
// (xml_characters.h), so that every reply and event stays XML whatever its texts hold. Runs of
// bytes that need nothing, UTF-8 included, are copied in one piece.
void appendEscaped(TextBuilder& out, const std::string& text, bool attributeForm) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* run = p;
    while (p != end && (p = nextChecked(p, end, attributeForm)) != end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            out.append(run, static_cast<size_t>(p - run));
            appendReplacement(out, *p);
            run = ++p;
            continue;
        }
        const char* const after = afterCarriedUtf8(p, end);
        if (after != p) {
            p = after;
            continue;
        }
        out.append(run, static_cast<size_t>(p - run));
        out.append('?');
        p += xmlCharacterAt(p, end).length;
        run = p;
    }
    if (run != end) {
        out.append(run, static_cast<size_t>(end - run));
    }
}

void appendAttribute(TextBuilder& out, const XmlAttribute& attribute) {
    out.append(attribute.name);
    out.append("=\"");
    appendEscaped(out, attribute.value, true);
    out.append('"');
}

// Version first: its value (any case of the name), or 1.0, then every other attribute.
std::vector<XmlAttribute> versionFirst(const std::vector<XmlAttribute>& declaration) {
    std::string version = "1.0";
    for (const XmlAttribute& attribute : declaration) {
        if (compareNoCase(attribute.name, "version") == 0) {
            version = attribute.value;
            break;
        }
    }
    std::vector<XmlAttribute> result;
    result.reserve(declaration.size() + 1);
    result.emplace_back("version", version);
    for (const XmlAttribute& attribute : declaration) {
        if (compareNoCase(attribute.name, "version") != 0) {
            result.push_back(attribute);
        }
    }
    return result;
}

void writeElement(TextBuilder& out, const XmlObject& element, int32_t baseDepth, bool asRoot,
                  bool keepNormalised);

// A long list of children (a dictionary's entries) is written into room taken once, from the
// size of its first children: growing by doubling copies the text written so far each time
// and takes fresh memory for it.
void writeChildren(TextBuilder& out, const XmlObject& element, int32_t baseDepth,
                   bool keepNormalised) {
    const size_t count = element.children.size();
    const size_t start = out.used();
    for (size_t i = 0; i < count; ++i) {
        if (i == kForeseeFromChildren && count >= 2 * kForeseeFromChildren) {
            const size_t perChild = (out.used() - start) / i;
            out.expect(out.used() + (count - i) * perChild + (count - i) * perChild / 8);
        }
        writeElement(out, element.children[i], baseDepth, false, keepNormalised);
    }
}

// Indentation counts levels below baseDepth; asRoot writes the declaration even when a parent
// is set (an element read by a nested parse is reported as the fresh root it would be).
void writeElement(TextBuilder& out, const XmlObject& element, int32_t baseDepth, bool asRoot,
                  bool keepNormalised) {
    const int32_t levels = element.depth - baseDepth;
    const size_t indent = levels > 0 ? 2 * static_cast<size_t>(levels) : 0;

    if ((asRoot || element.parent == nullptr) && !element.declaration.empty()) {
        const std::vector<XmlAttribute>* written = &element.declaration.items();
        std::vector<XmlAttribute> normalised;
        if (element.declaration.front().name != "version") {
            normalised = versionFirst(element.declaration.items());
            if (keepNormalised) {
                // Only reached from the non-const entry points.
                const_cast<XmlObject&>(element).declaration = normalised;
            }
            written = &normalised;
        }
        out.append("<?xml");
        for (const XmlAttribute& attribute : *written) {
            out.append(' ');
            appendAttribute(out, attribute);
        }
        out.append("?>\n");
    }

    for (const std::string& instruction : element.instructions) {
        if (!instruction.empty()) {
            out.appendBlanks(indent);
            out.append(instruction);
            out.append('\n');
        }
    }

    const bool named = !element.name.empty();
    if (named) {
        out.appendBlanks(indent);
        out.append('<');
        out.append(element.name);
    }
    for (const XmlAttribute& attribute : element.attributes) {
        out.append(' ');
        if (!attribute.name.empty()) {
            appendAttribute(out, attribute);
        }
    }
    if (named && element.children.empty() && element.value.empty()) {
        out.append("/>\n");
        return;
    }
    if (named) {
        out.append('>');
    }
    appendEscaped(out, element.value, false);
    if (!element.children.empty() && element.value.empty()) {
        out.append('\n');
    }
    writeChildren(out, element, baseDepth, keepNormalised);
    if (named) {
        if (!element.children.empty()) {
            out.appendBlanks(indent);
        }
        out.append("</");
        out.append(element.name);
        out.append(">\n");
    }
}

}  // namespace

void XmlObject::writeTo(std::string& out, int32_t baseDepth, bool asRoot,
                        bool keepNormalised) const {
    TextBuilder builder(out);
    writeElement(builder, *this, baseDepth, asRoot, keepNormalised);
}

std::ostream& XmlObject::write(std::ostream& out) {
    const std::string text = toText();
    return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::ostream& XmlObject::write(std::ostream& out) const {
    const std::string text = toText();
    return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string XmlObject::toText() {
    std::string out;
    writeTo(out, 0, false, true);
    return out;
}

std::string XmlObject::toText() const {
    std::string out;
    writeTo(out, 0, false, false);
    return out;
}
