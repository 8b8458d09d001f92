#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persist/persistent.h"
#include "xml/sparse_list.h"

// A name/value pair of an element, or of a document's "<?xml" declaration.
class XmlAttribute : public Persistent {
  public:
    std::string name;
    std::string value;  // decoded (entity references already replaced)

    XmlAttribute() = default;
    XmlAttribute(std::string attributeName, std::string attributeValue);

    // Persistent slots; stream() lives with the other stream layouts (xml_stream.cpp).
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;
};

// An XML element that owns its attributes and children by value; a document is its root.
//
// Copies (construction and assignment) are roots: parent none, depth 0, subtree renumbered,
// declarations kept only at the top. Move construction relocates an element as it is: parent
// and depth go with it and its children are re-pointed to the new place, which is what lets
// sibling storage grow without re-walking the tree (copy an element to detach it). Move
// assignment keeps the target's own place and takes over the source's content below it.
class XmlObject : public Persistent {
  public:
    std::string name;                      // empty for an unnamed element
    std::string value;                     // decoded text content
    XmlObject* parent = nullptr;           // never owning; none for a root
    int32_t depth = 0;                     // nesting level, used for indentation
    SparseList<XmlAttribute> attributes;   // document order
    SparseList<XmlAttribute> declaration;  // "<?xml" attributes; only a root keeps any
    SparseList<std::string> instructions;  // other processing instructions, "<?" to "?>"
    std::vector<XmlObject> children;       // document order

    XmlObject() = default;
    // Parses `text`; a malformed text raises std::runtime_error ("XML Parsing Error (line ...").
    explicit XmlObject(const std::string& text);
    // The same, named, so that a reader sees where text is parsed.
    static XmlObject fromText(const std::string& text);
    // An empty element with this tag, to be filled.
    static XmlObject named(std::string tagName);
    XmlObject(const XmlObject& other);
    XmlObject(XmlObject&& other) noexcept;
    XmlObject& operator=(const XmlObject& other);
    XmlObject& operator=(XmlObject&& other) noexcept;
    ~XmlObject() override;

    // Persistent slots; stream() lives with the other stream layouts (xml_stream.cpp).
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    // Empties name, value, attributes, declaration, instructions and children.
    void clear();

    // Whether the tag is `tagName`, in any letter case.
    bool hasTag(std::string_view tagName) const;
    // The element's own (decoded) text.
    const std::string& text() const { return value; }
    void setText(std::string newText);
    // Read-only views in document order; they stay valid until the element is next changed.
    std::span<const XmlObject> childElements() const { return children; }
    std::span<const XmlAttribute> attributeList() const { return attributes.items(); }

    // Attributes (names match without regard to case). Without a default, a missing attribute
    // reads as the empty text.
    std::string getAttribute(const std::string& attributeName,
                             const std::string& defaultValue) const;
    std::string getAttribute(const std::string& attributeName) const;
    XmlAttribute* findAttribute(const std::string& attributeName);
    const XmlAttribute* findAttribute(const std::string& attributeName) const;
    // The value is cut at its first byte outside tab, LF, CR and 0x20..0xFE; null is empty.
    XmlAttribute& setAttribute(const std::string& attributeName, const char* attributeValue);
    XmlAttribute& setAttribute(const std::string& attributeName, const std::string& attributeValue);
    void removeAttribute(const std::string& attributeName);

    std::string getDeclarationAttribute(const std::string& attributeName,
                                        const std::string& defaultValue) const;
    void removeDeclarationAttribute(const std::string& attributeName);

    // Children. addChild stores a copy (or takes the element over) and returns the stored one;
    // the link stays valid until `children` is next changed.
    XmlObject& addChild(const XmlObject& child);
    XmlObject& addChild(XmlObject&& child);
    std::vector<XmlObject*> childrenNamed(const std::string& childName);
    std::vector<const XmlObject*> childrenNamed(const std::string& childName) const;
    // Appends <property name= caption= value=/>; kind 1, 3, 4 add logical, techDetail, hexData.
    void addProperty(const std::string& propertyName, const std::string& caption,
                     const std::string& propertyValue, int kind);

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
    void copyContentFrom(const XmlObject& source, bool keepDeclaration);
    void settleBelow(XmlObject* newParent, int32_t newDepth);
    void writeTo(std::string& out, int32_t baseDepth, bool asRoot, bool keepNormalised) const;
    // The parser fills elements through their private parts.
    friend class XmlParser;
};
