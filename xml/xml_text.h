#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class XmlArena;

// The name or the value of an element or attribute: 8-bit text that may hold zero bytes, read
// like a std::string_view and assigned from any text. Eight bytes: a text of up to six bytes is
// kept in the object itself; a longer one in a block of its own, or in the arena of the
// document it was read from (the document's outermost element owns that arena). A copy, and a
// move out of a document, always get storage of their own.
class XmlText {
  public:
    static constexpr size_t npos = std::string_view::npos;

    XmlText() noexcept = default;
    XmlText(std::string_view text) {
        if (text.size() <= kInlineBytes) {
            word_ = inlineWord(text);
        } else {
            makeOwned(text);
        }
    }
    XmlText(const std::string& text) : XmlText(std::string_view(text)) {}
    XmlText(const char* text) : XmlText(std::string_view(text)) {}
    XmlText(const XmlText& other) : XmlText(other.view()) {}
    XmlText(XmlText&& other);
    XmlText& operator=(const XmlText& other);
    XmlText& operator=(XmlText&& other);
    XmlText& operator=(std::string_view text) {
        if (text.size() <= kInlineBytes) {
            // The new word first: the text may be a part of this one.
            const uintptr_t word = inlineWord(text);
            if ((word_ & kTagBits) == kOwnedTag) {
                release();
            }
            word_ = word;
            return *this;
        }
        return assignLong(text);
    }
    XmlText& operator=(const std::string& text) { return *this = std::string_view(text); }
    XmlText& operator=(const char* text) { return *this = std::string_view(text); }
    ~XmlText() {
        if ((word_ & kTagBits) == kOwnedTag) {
            release();
        }
    }

    const char* c_str() const {
        if (isInline()) {
            return reinterpret_cast<const char*>(&word_) + 1;
        }
        return word_ == 0 ? "" : block()->bytes;
    }
    const char* data() const { return c_str(); }
    size_t size() const {
        if (isInline()) {
            return (word_ & 0xFF) >> 1;
        }
        return word_ == 0 ? 0 : block()->size;
    }
    size_t length() const { return size(); }
    bool empty() const { return word_ == 0; }
    std::string_view view() const { return {c_str(), size()}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }
    char operator[](size_t at) const { return c_str()[at]; }
    const char* begin() const { return c_str(); }
    const char* end() const { return c_str() + size(); }
    void clear() { *this = XmlText(); }

    size_t find(std::string_view what, size_t from = 0) const { return view().find(what, from); }
    size_t find(char c, size_t from = 0) const { return view().find(c, from); }
    size_t rfind(std::string_view what, size_t from = npos) const {
        return view().rfind(what, from);
    }
    size_t rfind(char c, size_t from = npos) const { return view().rfind(c, from); }
    size_t find_first_of(std::string_view set, size_t from = 0) const {
        return view().find_first_of(set, from);
    }
    size_t find_first_not_of(std::string_view set, size_t from = 0) const {
        return view().find_first_not_of(set, from);
    }
    size_t find_last_of(std::string_view set, size_t from = npos) const {
        return view().find_last_of(set, from);
    }
    size_t find_last_not_of(std::string_view set, size_t from = npos) const {
        return view().find_last_not_of(set, from);
    }
    // As std::string::substr (std::out_of_range when `from` is past the end).
    std::string substr(size_t from = 0, size_t count = npos) const {
        return std::string(view().substr(from, count));
    }
    int compare(std::string_view other) const { return view().compare(other); }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }

    friend bool operator==(const XmlText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const XmlText& text);

  private:
    friend class XmlTextStore;

    // A text longer than kInlineBytes: its size, then its bytes and a zero byte.
    struct Block {
        size_t size;
        char bytes[1];
    };
    static constexpr size_t kInlineBytes = 6;
    static constexpr uintptr_t kInlineTag = 1;  // in the lowest byte, with the size above it
    static constexpr uintptr_t kOwnedTag = 2;   // a block of this text's own
    static constexpr uintptr_t kTagBits = 3;

    bool isInline() const { return (word_ & kInlineTag) != 0; }
    // The inline form of a text of at most kInlineBytes bytes (0 for the empty text).
    static uintptr_t inlineWord(std::string_view text) {
        if (text.empty()) {
            return 0;
        }
        uintptr_t word = 0;
        for (size_t i = text.size(); i > 0; --i) {
            word = (word | static_cast<unsigned char>(text[i - 1])) << 8;
        }
        return word | (text.size() << 1) | kInlineTag;
    }
    void makeOwned(std::string_view text);
    XmlText& assignLong(std::string_view text);
    bool isBorrowed() const { return word_ != 0 && (word_ & kTagBits) == 0; }
    const Block* block() const { return reinterpret_cast<const Block*>(word_ & ~kTagBits); }
    void release();

    // Empty, the inline form, or a tagged pointer to a block (aligned to 8).
    uintptr_t word_ = 0;
};

static_assert(sizeof(XmlText) == 8);
static_assert(std::endian::native == std::endian::little,
              "XmlText keeps its inline tag in the lowest byte of its word");

// Joins an XmlText with any text, as std::string joins texts. One side must be an XmlText
// itself: the other is taken as it is, never converted.
template <class A, class B>
requires(std::same_as<A, XmlText> || std::same_as<B, XmlText>) &&
    std::convertible_to<const A&, std::string_view>&& std::convertible_to<
        const B&, std::string_view> std::string
    operator+(const A& a, const B& b) {
    std::string joined(static_cast<std::string_view>(a));
    joined += static_cast<std::string_view>(b);
    return joined;
}

// How the document's own code places texts: in an arena, or as they are, moved bit for bit
// from one place of a document to another (both in the same document, so that an arena text
// stays valid). Arena texts are only ever written into their place, never returned by value:
// a move of an XmlText out of its place copies it.
class XmlTextStore {
  public:
    // `to` becomes a copy of `text`: inline when short, else in the arena.
    static void copyInto(XmlText& to, XmlArena& arena, std::string_view text);
    // Room for a text of at most `most` bytes in the arena, to be written and then settled
    // into `to` with the bytes used.
    static char* openInArena(XmlArena& arena, size_t most);
    static void settleInArena(XmlText& to, XmlArena& arena, char* bytes, size_t used);
    // `to` takes `from`'s bits; `from` is left empty.
    static void relocate(XmlText& to, XmlText& from) noexcept;
    // True when the text lives in an arena, so that a copy out of its document needs room.
    static bool borrowed(const XmlText& text) { return text.isBorrowed(); }
    // Bytes an arena needs for a copy of the text (none when it is kept inline).
    static size_t arenaBytes(std::string_view text);
};
