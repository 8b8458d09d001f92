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
#include "xml/xml_object_extras.h"
#include "xml/xml_output.h"

namespace {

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
void appendReplacement(XmlOutput& out, char c) {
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
void appendEscaped(XmlOutput& out, std::string_view text, bool attributeForm) {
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

void appendAttribute(XmlOutput& out, const XmlAttribute& attribute) {
    out.append(attribute.name);
    out.append("=\"");
    appendEscaped(out, attribute.value, true);
    out.append('"');
}

// Version first: its value (any case of the name), or 1.0, then every other attribute.
std::vector<XmlAttribute> versionFirst(const XmlAttributeList& declaration) {
    XmlText version = "1.0";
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

}  // namespace

// Writes elements; a friend of XmlObject for the parts it keeps apart.
class XmlWriter {
  public:
    // Indentation counts levels below baseDepth; asRoot writes the declaration even when a
    // parent is set (an element read by a nested parse is reported as the fresh root it would
    // be).
    static void writeElement(XmlOutput& out, const XmlObject& element, int32_t depth,
                             int32_t baseDepth, bool asRoot, bool keepNormalised);

  private:
    static void writeDeclaration(XmlOutput& out, const XmlObject& element, bool keepNormalised);
    static void writeChildren(XmlOutput& out, const XmlObject& element, int32_t depth,
                              int32_t baseDepth, bool keepNormalised);
};

void XmlWriter::writeDeclaration(XmlOutput& out, const XmlObject& element, bool keepNormalised) {
    const XmlAttributeList& declaration = element.extras()->declaration;
    std::vector<XmlAttribute> normalised;
    const XmlAttribute* written = declaration.data();
    size_t count = declaration.size();
    if (declaration.front().name != "version") {
        normalised = versionFirst(declaration);
        if (keepNormalised) {
            // Only reached from the non-const entry points.
            element.extras()->declaration = normalised;
        }
        written = normalised.data();
        count = normalised.size();
    }
    out.append("<?xml");
    for (size_t i = 0; i < count; ++i) {
        out.append(' ');
        appendAttribute(out, written[i]);
    }
    out.append("?>\n");
}

// A long list of children (a dictionary's entries) is written into room taken once, from the
// size of its first children: growing by doubling copies the text written so far each time
// and takes fresh memory for it.
void XmlWriter::writeChildren(XmlOutput& out, const XmlObject& element, int32_t depth,
                              int32_t baseDepth, bool keepNormalised) {
    const size_t count = element.children.size();
    const size_t start = out.written();
    for (size_t i = 0; i < count; ++i) {
        if (i == kForeseeFromChildren && count >= 2 * kForeseeFromChildren) {
            const size_t perChild = (out.written() - start) / i;
            out.expect((count - i) * perChild + (count - i) * perChild / 8);
        }
        const XmlObject& child = element.children[i];
        const XmlObjectExtras* extras = child.extras();
        const int32_t childDepth =
            extras != nullptr && extras->depthSet ? extras->depth : depth + 1;
        writeElement(out, child, childDepth, baseDepth, false, keepNormalised);
    }
}

void XmlWriter::writeElement(XmlOutput& out, const XmlObject& element, int32_t depth,
                             int32_t baseDepth, bool asRoot, bool keepNormalised) {
    const int32_t levels = depth - baseDepth;
    const size_t indent = levels > 0 ? 2 * static_cast<size_t>(levels) : 0;
    const XmlObjectExtras* extras = element.extras();

    if (extras != nullptr) {
        if ((asRoot || element.parent == nullptr) && !extras->declaration.empty()) {
            writeDeclaration(out, element, keepNormalised);
        }
        for (const std::string& instruction : extras->instructions) {
            if (!instruction.empty()) {
                out.appendBlanks(indent);
                out.append(instruction);
                out.append('\n');
            }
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
    writeChildren(out, element, depth, baseDepth, keepNormalised);
    if (named) {
        if (!element.children.empty()) {
            out.appendBlanks(indent);
        }
        out.append("</");
        out.append(element.name);
        out.append(">\n");
    }
}

void XmlObject::writeTo(XmlOutput& out, int32_t baseDepth, bool asRoot, bool keepNormalised) const {
    XmlWriter::writeElement(out, *this, depth(), baseDepth, asRoot, keepNormalised);
}

void XmlObject::writeTo(std::string& out, int32_t baseDepth, bool asRoot,
                        bool keepNormalised) const {
    StringOutput output(out);
    writeTo(output, baseDepth, asRoot, keepNormalised);
}

std::ostream& XmlObject::write(std::ostream& out) {
    PieceOutput output([&out](const char* piece, size_t length) {
        out.write(piece, static_cast<std::streamsize>(length));
    });
    writeTo(output, 0, false, true);
    output.finish();
    return out;
}

std::ostream& XmlObject::write(std::ostream& out) const {
    PieceOutput output([&out](const char* piece, size_t length) {
        out.write(piece, static_cast<std::streamsize>(length));
    });
    writeTo(output, 0, false, false);
    output.finish();
    return out;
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

// ---- outputs

void XmlOutput::appendManyBlanks(size_t count) {
    static constexpr char kBlanks[] =
        "                                                                ";
    while (count > 0) {
        const size_t piece = std::min(count, sizeof kBlanks - 1);
        append(kBlanks, piece);
        count -= piece;
    }
}

StringOutput::StringOutput(std::string& out) : out_(out) {
    place(out.size());
}

StringOutput::~StringOutput() {
    out_.resize(static_cast<size_t>(next_ - start_));
}

void StringOutput::place(size_t used) {
    start_ = out_.data();
    next_ = start_ + used;
    end_ = start_ + out_.size();
}

void StringOutput::overflow(const char* text, size_t length) {
    constexpr size_t kLeastStep = 256;
    constexpr size_t kMostStep = 64 * 1024;
    const auto used = static_cast<size_t>(next_ - start_);
    // The room opened ahead is filled (and so taken from the system) at once; it stays small,
    // while the string's own storage still grows by doubling.
    out_.resize(used + length + std::clamp(out_.size(), kLeastStep, kMostStep));
    place(used);
    std::memcpy(next_, text, length);
    next_ += length;
}

void StringOutput::expect(size_t more) {
    const auto used = static_cast<size_t>(next_ - start_);
    if (used + more > out_.capacity()) {
        out_.reserve(used + more);
        place(used);
    }
}

PieceOutput::PieceOutput(std::function<void(const char*, size_t)> handOn)
    : handOn_(std::move(handOn)), buffer_(new char[kPieceBytes]) {
    start_ = buffer_.get();
    next_ = start_;
    end_ = start_ + kPieceBytes;
}

void PieceOutput::handOnBuffered() {
    const auto used = static_cast<size_t>(next_ - start_);
    if (used > 0) {
        handOn_(start_, used);
    }
    handedOn_ += used;
    next_ = start_;
}

void PieceOutput::overflow(const char* text, size_t length) {
    handOnBuffered();
    if (length >= kPieceBytes) {
        handOn_(text, length);
        handedOn_ += length;
        return;
    }
    std::memcpy(next_, text, length);
    next_ += length;
}

void PieceOutput::finish() {
    handOnBuffered();
}
