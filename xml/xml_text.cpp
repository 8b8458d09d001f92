/*
 * Stores a text in one tagged word: short texts stay inline, longer ones point to a block of size,
 * bytes and closing zero. Such a block is either owned and freed by the text, or borrowed from an
 * arena that must outlive it.
 */
#include "xml/xml_text.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "xml/xml_arena.h"
#include "xml/xml_block.h"

namespace {

constexpr size_t kBlockHeader = sizeof(size_t);

// With an 8-byte size_t, a 10-byte text needs 8 + 10 + 1 = 19 bytes.
size_t blockBytes(size_t textBytes) {
    return kBlockHeader + textBytes + 1;
}

}  // namespace

void XmlText::makeOwned(std::string_view text) {
    auto* made = static_cast<Block*>(resizedBlock(nullptr, blockBytes(text.size())));
    made->size = text.size();
    std::memcpy(made->bytes, text.data(), text.size());
    made->bytes[text.size()] = '\0';
    word_ = reinterpret_cast<uintptr_t>(made) | kOwnedTag;
}

XmlText::XmlText(XmlText&& other) {
    if (other.isBorrowed()) {
        *this = XmlText(other.view());  // the arena stays with the document
        return;
    }
    word_ = other.word_;
    other.word_ = 0;
}

XmlText& XmlText::operator=(const XmlText& other) {
    if (this != &other) {
        *this = other.view();
    }
    return *this;
}

// Taking the value first means that a failed copy of a borrowed text leaves this one unchanged.
XmlText& XmlText::operator=(XmlText&& other) {
    if (this == &other) {
        return *this;
    }
    XmlText taken(std::move(other));
    release();
    XmlTextStore::relocate(*this, taken);
    return *this;
}

XmlText& XmlText::assignLong(std::string_view text) {
    // The new text first: it may be a part of this one.
    XmlText made(text);
    release();
    XmlTextStore::relocate(*this, made);
    return *this;
}

// Frees only owned blocks; zeroing the word makes a second call harmless.
void XmlText::release() {
    if ((word_ & kTagBits) == kOwnedTag) {
        std::free(const_cast<Block*>(block()));
    }
    word_ = 0;
}

std::ostream& operator<<(std::ostream& out, const XmlText& text) {
    return out << text.view();
}

// ---- XmlTextStore

void XmlTextStore::copyInto(XmlText& to, XmlArena& arena, std::string_view text) {
    if (text.size() <= XmlText::kInlineBytes) {
        to = text;
        return;
    }
    char* bytes = openInArena(arena, text.size());
    std::memcpy(bytes, text.data(), text.size());
    settleInArena(to, arena, bytes, text.size());
}

// The block's size stays unset until settleInArena, which must get this same pointer and at most
// the promised bytes.
char* XmlTextStore::openInArena(XmlArena& arena, size_t most) {
    auto* block = static_cast<XmlText::Block*>(arena.allocate(blockBytes(most)));
    return block->bytes;
}

void XmlTextStore::settleInArena(XmlText& to, XmlArena& arena, char* bytes, size_t used) {
    auto* block = reinterpret_cast<XmlText::Block*>(bytes - kBlockHeader);
    if (used <= XmlText::kInlineBytes) {
        // The next line still reads these bytes, so nothing may allocate from the arena in
        // between.
        arena.shrinkLast(block, 0);
        to = std::string_view(bytes, used);
        return;
    }
    arena.shrinkLast(block, blockBytes(used));
    block->size = used;
    bytes[used] = '\0';
    to.release();
    to.word_ = reinterpret_cast<uintptr_t>(block);
}

// Unlike a move, this hands over a borrowed pointer without copying. The two texts must be
// distinct, or release would discard the value.
void XmlTextStore::relocate(XmlText& to, XmlText& from) noexcept {
    to.release();
    to.word_ = from.word_;
    from.word_ = 0;
}

size_t XmlTextStore::arenaBytes(std::string_view text) {
    return text.size() <= XmlText::kInlineBytes ? 0 : blockBytes(text.size());
}
