#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persist/persistent.h"
#include "xml/xml_attribute.h"
#include "xml/xml_attribute_list.h"
#include "xml/xml_text.h"

class XmlArena;
class XmlObject;
class XmlOutput;
struct XmlObjectExtras;

// The children of an element, in document order: a random-access sequence of elements held by
// value in one block, which also carries the few parts that most elements lack (XmlObject's
// extras). The element changes the sequence (addChild, clear, parsing, reading a stream); other
// code reads it and changes the children themselves.
class XmlChildren {
  public:
    using value_type = XmlObject;
    using size_type = size_t;
    using iterator = XmlObject*;
    using const_iterator = const XmlObject*;
    using reference = XmlObject&;
    using const_reference = const XmlObject&;

    XmlChildren() noexcept = default;
    XmlChildren(const XmlChildren&) = delete;
    XmlChildren& operator=(const XmlChildren&) = delete;
    ~XmlChildren();

    size_t size() const { return block_ == nullptr ? 0 : block_->size; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return block_ == nullptr ? 0 : block_->capacity; }
    XmlObject* data() { return items(); }
    const XmlObject* data() const { return items(); }
    XmlObject* begin() { return items(); }
    XmlObject* end();
    const XmlObject* begin() const { return items(); }
    const XmlObject* end() const;
    XmlObject& operator[](size_t at);
    const XmlObject& operator[](size_t at) const;
    XmlObject& front() { return (*this)[0]; }
    const XmlObject& front() const { return (*this)[0]; }
    XmlObject& back() { return (*this)[size() - 1]; }
    const XmlObject& back() const { return (*this)[size() - 1]; }

  private:
    friend class XmlObject;
    friend class XmlParser;
    friend class XmlStreamer;

    struct Block {
        uint32_t size;
        uint32_t capacity;
        XmlObjectExtras* extras;
    };
    // The children follow the block's header.
    static constexpr size_t kHeader = 16;

    XmlObject* items() const;
    XmlObjectExtras* extras() const { return block_ == nullptr ? nullptr : block_->extras; }
    XmlObjectExtras& makeExtras();
    // Room for `count` children; those there move (their own children follow them).
    void reserve(size_t count);
    void relinkGrandchildren();
    // A new empty last child of `owner`.
    XmlObject& emplaceBack(XmlObject* owner);
    void popBack();
    // Destroys the children and the extras.
    void reset();
    // Gives back room beyond what doubling would leave.
    void shrinkToFit();

    Block* block_ = nullptr;
};

// An XML element that owns its attributes and children by value; a document is its root.
//
// Copies (construction and assignment) are roots: parent none, depth 0, subtree renumbered,
// declarations kept only at the top. Move construction relocates an element as it is: parent
// and depth go with it. Move assignment keeps the target's own place and takes over the
// source's content below it.
//
// Storage: texts read from a document live in an arena that the element owning the document
// holds (the one parsed into, or a copy); every other text has storage of its own. A copy,
// and an element moved out of a document, take their texts with them, so nothing outlives the
// arena it points into. An element takes 48 bytes: its depth (unless it is one below its
// parent's), declaration and instructions are kept apart, with its children.
class XmlObject : public Persistent {
  public:
    XmlText name;                 // empty for an unnamed element
    XmlText value;                // decoded text content
    XmlObject* parent = nullptr;  // never owning; none for a root
    XmlAttributeList attributes;  // document order
    XmlChildren children;         // document order

    XmlObject() noexcept = default;
    // Parses `text`; a malformed text raises std::runtime_error ("XML Parsing Error (line ...").
    explicit XmlObject(const std::string& text);
    explicit XmlObject(const char* text);
    // The same, named, so that a reader sees where text is parsed.
    static XmlObject fromText(const std::string& text);
    static XmlObject fromText(const char* text);
    // An empty element with this tag, to be filled.
    static XmlObject named(std::string_view tagName);
    XmlObject(const XmlObject& other);
    XmlObject(XmlObject&& other);
    XmlObject& operator=(const XmlObject& other);
    XmlObject& operator=(XmlObject&& other);
    ~XmlObject() override;

    // Persistent slots; stream() lives with the other stream layouts (xml_stream.cpp).
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    // Nesting level, used for indentation: one below the parent's unless set otherwise.
    int32_t depth() const;
    void setDepth(int32_t newDepth);
    // "<?xml" attributes; only a root keeps any.
    XmlAttributeList& declaration();
    const XmlAttributeList& declaration() const;
    // Other processing instructions, each from "<?" to "?>".
    std::vector<std::string>& instructions();
    const std::vector<std::string>& instructions() const;

    // Empties name, value, attributes, declaration, instructions and children.
    void clear();

    // Whether the tag is `tagName`, in any letter case.
    bool hasTag(std::string_view tagName) const;
    // The element's own (decoded) text.
    const XmlText& text() const { return value; }
    void setText(std::string_view newText);
    // Read-only views in document order; they stay valid until the element is next changed.
    std::span<const XmlObject> childElements() const { return {children.data(), children.size()}; }
    std::span<const XmlAttribute> attributeList() const {
        return {attributes.data(), attributes.size()};
    }

    // Attributes (names match without regard to case). Without a default, a missing attribute
    // reads as the empty text.
    std::string getAttribute(std::string_view attributeName, std::string_view defaultValue) const;
    std::string getAttribute(std::string_view attributeName) const;
    XmlAttribute* findAttribute(std::string_view attributeName);
    const XmlAttribute* findAttribute(std::string_view attributeName) const;
    // The value is cut at its first byte outside tab, LF, CR and 0x20..0xFE; null is empty.
    XmlAttribute& setAttribute(std::string_view attributeName, const char* attributeValue);
    XmlAttribute& setAttribute(std::string_view attributeName, std::string_view attributeValue);
    void removeAttribute(std::string_view attributeName);

    std::string getDeclarationAttribute(std::string_view attributeName,
                                        std::string_view defaultValue) const;
    void removeDeclarationAttribute(std::string_view attributeName);

    // Children. addChild stores a copy (or takes the element over) and returns the stored one;
    // the link stays valid until `children` is next changed.
    XmlObject& addChild(const XmlObject& child);
    XmlObject& addChild(XmlObject&& child);
    std::vector<XmlObject*> childrenNamed(std::string_view childName);
    std::vector<const XmlObject*> childrenNamed(std::string_view childName) const;
    // Appends <property name= caption= value=/>; kind 1, 3, 4 add logical, techDetail, hexData.
    void addProperty(std::string_view propertyName, std::string_view caption,
                     std::string_view propertyValue, int kind);

    // Tree maintenance.
    void renumber(int32_t newDepth);
    void relink();

    // Writing: one element per line, two blanks per level, LF line ends. Texts and attribute
    // values are written as XML 1.0 in UTF-8: what XML cannot carry (other control characters,
    // bytes that are no UTF-8, U+FFFE, U+FFFF) becomes "?"; names and instructions are written
    // as stored. The non-const forms keep the normalised declaration (version first).
    std::ostream& write(std::ostream& out);
    std::ostream& write(std::ostream& out) const;
    std::string toText();
    std::string toText() const;

    // Path queries: steps separated by "/", ".", "..", name, name[filter].
    std::vector<XmlObject*> query(const std::string& path, const std::string& filter);
    std::vector<const XmlObject*> query(const std::string& path, const std::string& filter) const;
    XmlObject* queryFirst(const std::string& path, const std::string& filter);
    const XmlObject* queryFirst(const std::string& path, const std::string& filter) const;
    std::string valueAt(const std::string& path, const std::string& defaultValue) const;
    bool matchesFilter(const std::string& filter) const;

    // Files. loadFile replaces the content with the file's (or lists/loads its records).
    // saveFile writes the text in pieces as it is made.
    bool loadFile(const std::string& path, bool scrambled, bool indexed, int32_t which);
    bool saveFile(const std::string& path, bool scrambled);
    bool removeEntry(const std::string& path, int32_t index, bool scrambled);
    static void scramble(std::string& text);
    static void unscramble(std::string& text);

    // Fills this element from the zero-terminated `text` and returns the position after the
    // element's end, or null when the text ends before any start tag. `parent` is the element
    // whose parse reads this one (null at the top level).
    const char* parse(const char* text, XmlObject* parentElement, bool lenientNames,
                      bool skipContent);
    static std::string decodeEntities(const std::string& text);

  private:
    friend class XmlChildren;
    friend class XmlParser;
    friend class XmlStreamer;
    friend class XmlWriter;

    XmlObjectExtras* extras() const { return children.extras(); }
    bool ownsArena() const;
    // The arena this element owns, made when there is none (its texts get their own copies of
    // what lay in an arena elsewhere first, so that everything below it lies in arenas it owns).
    XmlArena& ownArena();
    // Gives every text below this element that lies in an arena it does not own a copy in an
    // arena of its own; after that the element can leave its document.
    void ownTexts();
    // Copies `source`'s content below this empty element, texts into `arena` when given.
    void copyContentFrom(const XmlObject& source, XmlArena* arena, bool keepDeclaration);
    // Destroys the content and the extras; the element keeps its parent.
    void destroyContent();
    std::optional<int32_t> depthOfItsOwn() const;
    template <class Visit>
    void visitUnownedTexts(const Visit& visit);
    // Puts `from`'s content into the empty element `to` as it is; `from` is left empty.
    static void moveContent(XmlObject& from, XmlObject& to) noexcept;
    // Takes the element in its new place below a parent: no declaration and no depth of its
    // own anywhere below.
    void settleBelowParent();
    void writeTo(std::string& out, int32_t baseDepth, bool asRoot, bool keepNormalised) const;
    void writeTo(XmlOutput& out, int32_t baseDepth, bool asRoot, bool keepNormalised) const;
};

static_assert(sizeof(XmlObject) == 48);

inline XmlObject* XmlChildren::items() const {
    return block_ == nullptr
               ? nullptr
               : reinterpret_cast<XmlObject*>(reinterpret_cast<char*>(block_) + kHeader);
}
inline XmlObject* XmlChildren::end() {
    return items() + size();
}
inline const XmlObject* XmlChildren::end() const {
    return items() + size();
}
inline XmlObject& XmlChildren::operator[](size_t at) {
    return items()[at];
}
inline const XmlObject& XmlChildren::operator[](size_t at) const {
    return items()[at];
}
