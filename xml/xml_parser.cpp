#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "runtime/debug_log.h"
#include "runtime/text_compare.h"
#include "xml/xml_arena.h"
#include "xml/xml_char_class.h"
#include "xml/xml_object.h"
#include "xml/xml_object_extras.h"

// One call per element: a single pass over the zero-terminated text that reads the start tag,
// the text and the end tag, and calls itself for each child.

namespace {

// Counters for error messages; one pair per thread, shared by the nested calls of that thread.
struct ScanCounters {
    uint32_t line = 1;
    uint32_t position = 0;
};
thread_local ScanCounters counters;

// Active parse calls of this thread: bounds the recursion far above any real document.
thread_local int openCalls = 0;
constexpr int kMaxNesting = 1000;

// Children of the top-level element after which the rest of their number is guessed.
constexpr size_t kGuessChildrenFrom = 64;
// The most room a child is given ahead for its own children.
constexpr size_t kLikelyChildrenAtMost = 64;
// "<a/>": no element is written in fewer bytes.
constexpr size_t kShortestElementBytes = 4;

struct OpenCall {
    OpenCall() { ++openCalls; }
    ~OpenCall() { --openCalls; }
    OpenCall(const OpenCall&) = delete;
    OpenCall& operator=(const OpenCall&) = delete;
};

// A name may not begin with a digit or ASCII punctuation; nothing else is tested.
bool passesNameTest(char firstCharacter) {
    return !xml_char::is(firstCharacter, xml_char::kFailsNameTest);
}

// The bytes from `p` on that no scanning step reacts to in the current state: each would only
// be counted and stepped over. `classes` adds the state's own stop classes (none or blanks).
// Names are short, so a plain loop over the table serves them better than a library call.
const char* skipRun(const char* p, uint8_t classes) {
    if (classes == xml_char::kBlank) {
        while (!xml_char::is(*p, xml_char::kScanStop | xml_char::kBlank)) {
            ++p;
        }
        return p;
    }
    return p + std::strcspn(p, xml_char::kScanStopSet);
}

// skipRun, with the bytes stepped over counted into `position`.
inline const char* countedRun(const char* from, uint8_t classes, uint32_t& position) {
    const char* to = skipRun(from, classes);
    position += static_cast<uint32_t>(to - from);
    return to;
}

// The same inside an attribute value, which the opening quote character ends.
const char* skipValueRun(const char* p, char quote) {
    const char stops[] = {'\n', '<', '-', '>', quote, '\0'};
    return p + std::strcspn(p, stops);
}

bool opensComment(const char* p) {
    return p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-';
}

bool closesComment(const char* p) {
    return p[0] == '-' && p[1] == '-' && p[2] == '>';
}

struct Entity {
    const char* reference;
    size_t length;
    char character;
};

constexpr Entity kEntities[] = {
    {"&lt;", 4, '<'},   {"&gt;", 4, '>'},   {"&amp;", 5, '&'},  {"&apos;", 6, '\''},
    {"&quot;", 6, '"'}, {"&#10;", 5, '\n'}, {"&#13;", 5, '\r'}, {"&#09;", 5, '\t'},
};

// The reference that begins at `at` (an "&"), if any; `end` bounds the text.
const Entity* entityAt(const char* at, const char* end) {
    const auto left = static_cast<size_t>(end - at);
    for (const Entity& entity : kEntities) {
        if (left >= entity.length && at[1] == entity.reference[1] &&
            std::memcmp(at, entity.reference, entity.length) == 0) {
            return &entity;
        }
    }
    return nullptr;
}

// Writes the text from `from` to `to` with its references replaced, left to right, to `out`
// and returns the end of what it wrote. The decoded text is never longer than the raw one.
char* writeDecoded(char* out, const char* from, const char* to) {
    const void* found = std::memchr(from, '&', static_cast<size_t>(to - from));
    while (found != nullptr) {
        const char* amp = static_cast<const char*>(found);
        std::memcpy(out, from, static_cast<size_t>(amp - from));
        out += amp - from;
        const Entity* entity = entityAt(amp, to);
        *out++ = entity != nullptr ? entity->character : '&';
        from = amp + (entity != nullptr ? entity->length : 1);
        found = std::memchr(from, '&', static_cast<size_t>(to - from));
    }
    std::memcpy(out, from, static_cast<size_t>(to - from));
    return out + (to - from);
}

// The length of the leading part of an attribute value that it may hold.
size_t acceptedLength(const char* value, size_t length) {
    size_t end = 0;
    while (end < length && xml_char::is(value[end], xml_char::kAcceptedInValue)) {
        ++end;
    }
    return end;
}

}  // namespace

// The scanning rules of one element, one call per element. One parser reads one element and
// everything below it; the texts it stores go to the arena of the element it was started on.
class XmlParser {
  public:
    XmlParser(XmlObject& owner, bool lenientNames, bool skipContent)
        : owner_(owner), lenientNames_(lenientNames), skipContent_(skipContent) {}

    // Where scanning goes on after an element, and the counters there.
    struct Scanned {
        const char* next;
        ScanCounters counters;
    };
    // One element from `text` on; `nesting` counts the parse calls active on this thread,
    // this one included. The counters travel by value between the calls of one parse; the
    // thread's pair is brought up to date where a failure or a parse of its own reads it.
    Scanned scan(XmlObject& element, const char* text, bool nested, ScanCounters here, int nesting);

  private:
    enum class Failure : int;
    struct AttributeIndex;

    XmlArena& arena();
    void storeText(XmlText& into, const char* from, const char* to);
    void storeDecoded(XmlText& into, const char* from, const char* to, bool asValue);
    const char* readInstruction(XmlObject& element, const char* at, const char* callStart,
                                bool nested);
    Scanned parseChild(XmlObject& element, const char* at, ScanCounters here, int nesting);
    Scanned skipChild(const char* at, ScanCounters here, int nesting);
    static void reserveChildrenByGuess(XmlObject& element, const char* contentStart,
                                       const char* at);
    static size_t likelyAttributes(const XmlObject& element);
    void storeAttribute(XmlObject& element, const char* nameFrom, const char* nameTo,
                        const char* valueFrom, const char* valueTo,
                        std::unique_ptr<AttributeIndex>& index);
    [[noreturn]] static void raiseScanError(const XmlObject& element, Failure failure, char found,
                                            const char* spanFrom, const char* spanTo,
                                            const char* callStart, bool nested);
    [[noreturn]] static void raiseParseError(const XmlObject& element, const std::string& reason,
                                             const char* callStart, bool nested);

    XmlObject& owner_;
    XmlArena* arena_ = nullptr;  // the owner's, taken when the first long text is stored
    const bool lenientNames_;
    const bool skipContent_;
};

std::string XmlObject::decodeEntities(const std::string& text) {
    std::string decoded(text.size(), '\0');
    char* end = writeDecoded(decoded.data(), text.data(), text.data() + text.size());
    decoded.resize(static_cast<size_t>(end - decoded.data()));
    return decoded;
}

enum class XmlParser::Failure : int {
    missingEndTag,
    leftAngleBracket,
    invalidTagName,
    invalidTagNameAtBlank,
    invalidAttributeName,
    equalsExpected,
    quoteExpected,
    missingRightAngleBracket,
    nestedTooDeep,
};

void XmlParser::raiseScanError(const XmlObject& element, Failure failure, char found,
                               const char* spanFrom, const char* spanTo, const char* callStart,
                               bool nested) {
    const std::string name = element.name;
    const std::string span = spanFrom != nullptr ? std::string(spanFrom, spanTo) : std::string();
    std::string reason;
    switch (failure) {
        case Failure::missingEndTag:
            reason = "Missing end tag: " + name;
            break;
        case Failure::leftAngleBracket:
            reason = "Left angle bracket character expected";
            break;
        case Failure::invalidTagName:
            reason = "Invalid tag name";
            break;
        case Failure::invalidTagNameAtBlank:
            reason = "Invalid tag name: " + name;
            break;
        case Failure::invalidAttributeName:
            reason = "Invalid attribute name: " + span;
            break;
        case Failure::equalsExpected:
            reason = std::string("Equal chracter expected: ") + found +
                     " attribute value: " + span + " tag value: " + name;
            break;
        case Failure::quoteExpected:
            reason = std::string("Single or double quote expected: ") + found +
                     " attribute: " + span + " tag value: " + name + "\n" + "\n\n";
            break;
        case Failure::missingRightAngleBracket:
            reason = "Missing Right Angle Bracket Character";
            break;
        case Failure::nestedTooDeep:
            reason = "Elements nested deeper than " + std::to_string(kMaxNesting) + " levels";
            break;
    }
    raiseParseError(element, reason, callStart, nested);
}

void XmlParser::raiseParseError(const XmlObject& element, const std::string& reason,
                                const char* callStart, bool nested) {
    std::string message = "XML Parsing Error (line " + std::to_string(counters.line) +
                          ", position " + std::to_string(counters.position) + ") " + reason;
    // A nested call fills a child in place; it is reported as the fresh root it stands for.
    if (nested) {
        element.writeTo(message, element.depth(), true, true);
    } else {
        element.writeTo(message, 0, false, true);
    }
    debugLog("XML:'%s'\n", callStart);
    throw std::runtime_error(message);
}

// "<?" at `at`: the declaration or another processing instruction. Returns the position after
// its "?>".
const char* XmlParser::readInstruction(XmlObject& element, const char* at, const char* callStart,
                                       bool nested) {
    const char* close = std::strstr(at + 1, "?>");
    if (close == nullptr) {
        raiseParseError(element, "Missing end tag: <?", callStart, nested);
    }
    std::string text(at, close);
    if (text.size() > 5 && compareNoCase(text.c_str(), "<?xml", 5) == 0 && isBlank(text[5])) {
        // <?xml version='1.0'?> is read as <xml version='1.0'/>.
        text.erase(1, 1);
        text += "/>";
        XmlObject read(text);
        element.declaration() = std::move(read.attributes);
    } else {
        text += "?>";
        element.instructions().push_back(std::move(text));
    }
    return close + 2;
}

// Attribute names folded as compareNoCase sees them, mapped to their first position. Only a
// start tag with many attributes builds it; it spares setAttribute's scan of all earlier ones.
struct XmlParser::AttributeIndex {
    std::unordered_map<std::string, size_t> firstPosition;

    static std::string folded(std::string_view name) {
        std::string key(name.substr(0, name.find('\0')));
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return key;
    }
};

XmlArena& XmlParser::arena() {
    if (arena_ == nullptr) {
        arena_ = &owner_.ownArena();
    }
    return *arena_;
}

// A name: inline when short, else a copy in the arena.
void XmlParser::storeText(XmlText& into, const char* from, const char* to) {
    const std::string_view text(from, static_cast<size_t>(to - from));
    if (XmlTextStore::arenaBytes(text) == 0) {
        into = text;
    } else {
        XmlTextStore::copyInto(into, arena(), text);
    }
}

// A text or attribute value with its references replaced; a value is cut at its first byte
// that setAttribute would not keep.
void XmlParser::storeDecoded(XmlText& into, const char* from, const char* to, bool asValue) {
    const auto raw = static_cast<size_t>(to - from);
    char shortText[8];
    const bool fitsInline = XmlTextStore::arenaBytes(std::string_view(from, raw)) == 0;
    char* const out = fitsInline ? shortText : XmlTextStore::openInArena(arena(), raw);
    size_t length = static_cast<size_t>(writeDecoded(out, from, to) - out);
    if (asValue) {
        length = acceptedLength(out, length);
    }
    if (fitsInline) {
        into = std::string_view(shortText, length);
    } else {
        XmlTextStore::settleInArena(into, arena(), out, length);
    }
}

namespace {

// Whether compareNoCase finds the names equal, for a `candidate` read from the text (so without
// a zero byte). Most names differ in their length or first byte.
bool sameName(const XmlText& stored, std::string_view candidate) {
    const size_t length = candidate.size();
    const size_t storedLength = stored.size();
    const char* const bytes = stored.c_str();
    if (storedLength < length || (storedLength > length && bytes[length] != '\0')) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(candidate[i]);
        if (a != b && (a | 0x20) != (b | 0x20)) {
            return false;
        }
        if (a != b && !((a | 0x20) >= 'a' && (a | 0x20) <= 'z')) {
            return false;
        }
    }
    return true;
}

}  // namespace

void XmlParser::storeAttribute(XmlObject& element, const char* nameFrom, const char* nameTo,
                               const char* valueFrom, const char* valueTo,
                               std::unique_ptr<AttributeIndex>& index) {
    XmlAttributeList& attributes = element.attributes;
    constexpr size_t kIndexFrom = 16;
    const std::string_view attributeName(nameFrom, static_cast<size_t>(nameTo - nameFrom));
    XmlText value;
    storeDecoded(value, valueFrom, valueTo, true);
    XmlAttribute* replaced = nullptr;
    if (index == nullptr && attributes.size() < kIndexFrom) {
        for (XmlAttribute& stored : attributes) {
            if (sameName(stored.name, attributeName)) {
                replaced = &stored;
                break;
            }
        }
    } else {
        if (index == nullptr) {
            index = std::make_unique<AttributeIndex>();
            for (size_t i = 0; i < attributes.size(); ++i) {
                index->firstPosition.emplace(AttributeIndex::folded(attributes[i].name), i);
            }
        }
        // Same outcome as setAttribute: the first match keeps its name and place, else append.
        const auto [found, added] =
            index->firstPosition.emplace(AttributeIndex::folded(attributeName), attributes.size());
        if (!added) {
            replaced = &attributes[found->second];
        }
    }
    if (replaced != nullptr) {
        XmlTextStore::relocate(replaced->value, value);
        return;
    }
    if (attributes.empty()) {
        attributes.reserve(likelyAttributes(element));
    }
    XmlAttribute added;
    storeText(added.name, nameFrom, nameTo);
    XmlTextStore::relocate(added.value, value);
    attributes.append(added);
}

// A long list of children at the top level (a dictionary's entries, an error map's codes) gets
// room at once for as many more as the rest of the text holds at their average size so far,
// which spares the moves of repeated doubling: the last doubling of a list of many small
// children holds the old and the new storage at once. Room that is never used is never
// touched, and one that was far too high is given back at the end.
void XmlParser::reserveChildrenByGuess(XmlObject& element, const char* contentStart,
                                       const char* at) {
    XmlChildren& children = element.children;
    const size_t bytesPerChild = static_cast<size_t>(at - contentStart) / children.size();
    const size_t remaining = std::strlen(at);
    const size_t more = remaining / std::max<size_t>(bytesPerChild, 1);
    // Later children may be somewhat shorter than the first ones, but the rest of the text
    // holds no more than one per empty-element tag ("<a/>").
    const size_t wanted = std::min(more + more / 8, remaining / kShortestElementBytes);
    try {
        children.reserve(children.size() + wanted);
    } catch (const std::bad_alloc&) {
        // Only a guess: the list grows as it would have without it.
    }
}

// With skipped content a child is read only to find its end, into a scratch element that keeps
// what it read to itself.
XmlParser::Scanned XmlParser::skipChild(const char* at, ScanCounters here, int nesting) {
    XmlObject scratch;
    XmlParser reader(scratch, lenientNames_, true);
    return reader.scan(scratch, at, true, here, nesting + 1);
}

// A child's start tag at `at`. The child is built in place at the end of `children`; returns
// where scanning continues.
XmlParser::Scanned XmlParser::parseChild(XmlObject& element, const char* at, ScanCounters here,
                                         int nesting) {
    if (skipContent_) {
        return skipChild(at, here, nesting);
    }
    XmlChildren& children = element.children;
    // Siblings tend to share a shape (a dictionary's entries): the new child starts with room
    // for as many children as the one before it has.
    const size_t likelyChildren =
        children.empty() ? 0 : std::min(children.back().children.size(), kLikelyChildrenAtMost);
    if (children.size() == children.capacity()) {
        // A first child gets room for one: many elements have just one (a chain of levels).
        children.reserve(children.empty() ? 1 : 2 * children.capacity());
    }
    XmlObject& child = children.emplaceBack(&element);
    Scanned next{};
    try {
        if (likelyChildren > 0) {
            child.children.reserve(likelyChildren);
        }
        next = scan(child, at, true, here, nesting + 1);
    } catch (...) {
        // A child that failed was never added.
        children.popBack();
        throw;
    }
    if (XmlObjectExtras* extras = children.back().extras()) {
        extras->declaration.clear();
    }
    return next;
}

// Siblings tend to share a shape: an element's first attribute brings room for as many as the
// sibling before it has.
size_t XmlParser::likelyAttributes(const XmlObject& element) {
    constexpr size_t kLikelyAttributesAtMost = 64;
    const XmlObject* parent = element.parent;
    if (parent == nullptr || parent->children.size() < 2 || &parent->children.back() != &element) {
        return 1;
    }
    const size_t before = parent->children[parent->children.size() - 2].attributes.size();
    return std::clamp<size_t>(before, 1, kLikelyAttributesAtMost);
}

const char* XmlObject::parse(const char* text, XmlObject* parentElement, bool lenientNames,
                             bool skipContent) {
    if (text == nullptr || *text == '\0') {
        return text;
    }
    const OpenCall openCall;
    const bool nested = parentElement != nullptr;
    if (!nested) {
        counters = ScanCounters{};
    }
    XmlParser parser(*this, lenientNames, skipContent);
    const XmlParser::Scanned done = parser.scan(*this, text, nested, counters, openCalls);
    counters = done.counters;
    return done.next;
}

XmlParser::Scanned XmlParser::scan(XmlObject& element, const char* text, bool nested,
                                   ScanCounters here, int nesting) {
    const bool lenientNames = lenientNames_;
    const bool skipContent = skipContent_;
    XmlText& name = element.name;
    XmlChildren& children = element.children;
    const bool readAttributes = !nested || !skipContent;
    // The counters are handed over by value, so that they can stay in registers while scanning.
    const auto fail = [&element, text, nested](ScanCounters at, Failure failure, char found = '\0',
                                               const char* from = nullptr,
                                               const char* to = nullptr) {
        counters = at;
        raiseScanError(element, failure, found, from, to, text, nested);
    };

    const char* tagStart = nullptr;
    const char* nameStart = nullptr;
    const char* nameEnd = nullptr;
    const char* attributeNameStart = nullptr;
    const char* attributeNameEnd = nullptr;
    const char* equals = nullptr;
    const char* quote = nullptr;
    const char* valueStart = nullptr;
    const char* contentStart = nullptr;
    const char* textStart = nullptr;
    const char* textEnd = nullptr;
    const char* elementEnd = nullptr;
    bool hasText = false;
    int commentDepth = 0;
    std::unique_ptr<AttributeIndex> attributeIndex;

    const char* p = text;
    for (;;) {
        // 1. End of the text, or of the element.
        if (p == nullptr || *p == '\0' || elementEnd != nullptr) {
            if (tagStart != nullptr && elementEnd == nullptr) {
                fail(here, Failure::missingEndTag);
            }
            // Room reserved ahead that went unused is given back: doubling alone never
            // leaves more than half of it empty.
            children.shrinkToFit();
            return {elementEnd, here};
        }
        const char c = *p;

        // 2. Count.
        if (c == '\n') {
            ++here.line;
            here.position = 0;
        }
        ++here.position;

        // 3. Comments, recognised everywhere; they nest.
        if (opensComment(p)) {
            ++commentDepth;
            p += 4;
            here.position += 4;
            continue;
        }
        if (closesComment(p)) {
            --commentDepth;
            p += 3;
            here.position += 3;
            continue;
        }
        if (commentDepth >= 1) {
            p = countedRun(p + 1, 0, here.position);
            continue;
        }

        // 4. Before the start tag.
        if (tagStart == nullptr) {
            if (isBlank(c)) {
                ++p;
                continue;
            }
            if (c != '<') {
                fail(here, Failure::leftAngleBracket);
            }
            if (p[1] == '?') {
                counters = here;
                p = readInstruction(element, p, text, nested);
                here = counters;
                continue;
            }
            tagStart = p;
            ++p;
            continue;
        }

        // 5. A ">" closes the start tag; after a "/" it ends the element.
        if (c == '>') {
            if (contentStart == nullptr) {
                if (nameStart != nullptr && nameEnd == nullptr) {
                    nameEnd = p[-1] == '/' ? p - 1 : p;
                    storeText(name, nameStart, nameEnd);
                    if (!passesNameTest(name.c_str()[0])) {
                        fail(here, Failure::invalidTagName);
                    }
                }
                contentStart = p;
            }
            if (p[-1] == '/') {
                elementEnd = p + 1;
            }
            ++p;
            continue;
        }

        // 6. Inside the start tag.
        if (contentStart == nullptr) {
            if (nameStart == nullptr) {
                if (!isBlank(c)) {
                    nameStart = p;
                }
            } else if (nameEnd == nullptr) {
                if (isBlank(c)) {
                    nameEnd = p;
                    storeText(name, nameStart, nameEnd);
                    if (!passesNameTest(name.c_str()[0])) {
                        fail(here, Failure::invalidTagNameAtBlank);
                    }
                } else {
                    p = countedRun(p + 1, xml_char::kBlank, here.position);
                    continue;
                }
            } else if (readAttributes) {
                if (attributeNameStart == nullptr) {
                    if (!isBlank(c) && c != '/') {
                        attributeNameStart = p;
                        // The rest of the name up to its end (or a byte the scan must see).
                        const char* to = p + 1;
                        while (!xml_char::is(*to, xml_char::kEndsAttributeName)) {
                            ++to;
                        }
                        here.position += static_cast<uint32_t>(to - (p + 1));
                        p = to;
                        continue;
                    }
                } else if (attributeNameEnd == nullptr) {
                    if (isBlank(c) || c == '=') {
                        attributeNameEnd = p;
                        if (!lenientNames && !passesNameTest(*attributeNameStart)) {
                            fail(here, Failure::invalidAttributeName, c, attributeNameStart,
                                 attributeNameEnd);
                        }
                        if (c == '=') {
                            equals = p;
                        }
                    }
                } else if (equals == nullptr) {
                    if (!isBlank(c)) {
                        if (c != '=') {
                            fail(here, Failure::equalsExpected, c, attributeNameStart,
                                 attributeNameEnd);
                        }
                        equals = p;
                    }
                } else if (quote == nullptr) {
                    if (!isBlank(c)) {
                        if (c != '\'' && c != '"') {
                            fail(here, Failure::quoteExpected, c, attributeNameStart,
                                 attributeNameEnd);
                        }
                        quote = p;
                    }
                } else if (valueStart == nullptr) {
                    valueStart = p;
                }
                if (valueStart != nullptr && c == *quote) {
                    storeAttribute(element, attributeNameStart, attributeNameEnd, valueStart, p,
                                   attributeIndex);
                    attributeNameStart = nullptr;
                    attributeNameEnd = nullptr;
                    equals = nullptr;
                    quote = nullptr;
                    valueStart = nullptr;
                } else if (valueStart != nullptr) {
                    const char* to = skipValueRun(p + 1, *quote);
                    here.position += static_cast<uint32_t>(to - (p + 1));
                    p = to;
                    continue;
                }
            } else {
                p = countedRun(p + 1, 0, here.position);
                continue;
            }
            ++p;
            continue;
        }

        // 7. In the content.
        if (c == '<') {
            if (!skipContent && textStart != nullptr && textEnd == nullptr && hasText &&
                textStart < p) {
                textEnd = p;
                storeDecoded(element.value, textStart, textEnd, false);
            }
            if (p[1] == '/') {
                const char* close = std::strchr(p, '>');
                if (close == nullptr) {
                    fail(here, Failure::missingRightAngleBracket);
                }
                elementEnd = close + 1;
                ++p;
                continue;
            }
            if (nesting >= kMaxNesting) {
                fail(here, Failure::nestedTooDeep);
            }
            if (!nested && !skipContent && children.size() == kGuessChildrenFrom) {
                reserveChildrenByGuess(element, contentStart, p);
            }
            const Scanned child = parseChild(element, p, here, nesting);
            p = child.next;
            here = child.counters;
            continue;
        }
        if (textStart == nullptr) {
            textStart = p;
        }
        if (!isBlank(c)) {
            hasText = true;
        }
        if (hasText) {
            p = countedRun(p + 1, 0, here.position);
        } else {
            // Blanks before the first text character; a line feed is counted on its own.
            const char* to = p + 1;
            while (*to == ' ' || *to == '\t' || *to == '\r') {
                ++to;
            }
            here.position += static_cast<uint32_t>(to - (p + 1));
            p = to;
        }
    }
}
