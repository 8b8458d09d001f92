/*
 * Saves and loads elements with the same sequence of calls, so that sequence is the stored layout
 * and changing it breaks reading of older data. On reading, an element settles its own depth
 * before its children are read, then checks that they point back to it.
 */
#include <stdexcept>

#include "persist/ptstream.h"
#include "xml/xml_object.h"

namespace {

// A sparse list streams as the vector it holds; an empty one stores nothing after reading.
template <class T, class StreamList>
void streamSparse(ptstream& s, bool writing, SparseList<T>& list, StreamList streamList) {
    // Saving an empty list goes through a local vector, leaving the list itself untouched.
    if (writing && list.empty()) {
        std::vector<T> none;
        streamList(s, writing, none);
        return;
    }
    streamList(s, writing, list.vector());
    if (list.empty()) {
        list.clear();
    }
}

}  // namespace

void XmlAttribute::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamText(s, writing, value);
}

void XmlObject::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamText(s, writing, value);
    streamPointer(s, writing, parent);
    streamInt32(s, writing, depth);
    if (!writing) {
        if (parent == this) {
            throw std::runtime_error("XmlObject read as its own parent");
        }
        // The depth follows from the parent (already complete); a root keeps a sane one.
        if (parent != nullptr) {
            // Overrides the depth just read: under a parent at depth 2 this is 3, whatever was
            // stored.
            depth = parent->depth + 1;
        } else if (depth < 0 || static_cast<uint64_t>(depth) > iptstream::maximumNesting) {
            depth = 0;
        }
    }
    streamSparse(s, writing, attributes, streamValueList<std::vector<XmlAttribute>>);
    streamSparse(s, writing, declaration, streamValueList<std::vector<XmlAttribute>>);
    streamSparse(s, writing, instructions, streamTextList);
    streamValueList(s, writing, children);
    if (!writing) {
        for (XmlObject& child : children) {
            // A child read without a parent is adopted; with this element at depth 2, it is
            // renumbered from 3. A link to some other element is refused, since ".." steps would
            // leave this tree.
            if (child.parent == nullptr) {
                child.parent = this;
                child.renumber(depth + 1);
            } else if (child.parent != this) {
                throw std::runtime_error("XmlObject child read with another parent");
            }
        }
    }
}
