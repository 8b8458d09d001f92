#include "xml/xml_text.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "xml/xml_arena.h"

namespace {

constexpr size_t kBlockHeader = sizeof(size_t);

size_t blockBytes(size_t textBytes) {
    return kBlockHeader + textBytes + 1;
}

}  // namespace

XmlText::XmlText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (text.size() <= kInlineBytes) {
        uintptr_t word = 0;
        std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
        word_ = word | (text.size() << 1) | kInlineTag;
        return;
    }
    void* room = std::malloc(blockBytes(text.size()));
    if (room == nullptr) {
        throw std::bad_alloc();
    }
    auto* made = static_cast<Block*>(room);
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

XmlText& XmlText::operator=(XmlText&& other) {
    if (this == &other) {
        return *this;
    }
    XmlText taken(std::move(other));
    release();
    XmlTextStore::relocate(*this, taken);
    return *this;
}

XmlText& XmlText::operator=(std::string_view text) {
    // The new text first: it may be a part of this one.
    XmlText made(text);
    release();
    XmlTextStore::relocate(*this, made);
    return *this;
}

const char* XmlText::c_str() const {
    if (word_ == 0) {
        return "";
    }
    if (isInline()) {
        return reinterpret_cast<const char*>(&word_) + 1;
    }
    return block()->bytes;
}

size_t XmlText::size() const {
    if (word_ == 0) {
        return 0;
    }
    if (isInline()) {
        return (word_ & 0xFF) >> 1;
    }
    return block()->size;
}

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

XmlText XmlTextStore::inArena(XmlArena& arena, std::string_view text, size_t firstChunkHint) {
    if (text.size() <= XmlText::kInlineBytes) {
        return XmlText(text);
    }
    char* bytes = openInArena(arena, text.size(), firstChunkHint);
    std::memcpy(bytes, text.data(), text.size());
    return settleInArena(arena, bytes, text.size());
}

char* XmlTextStore::openInArena(XmlArena& arena, size_t most, size_t firstChunkHint) {
    auto* block = static_cast<XmlText::Block*>(arena.allocate(blockBytes(most), firstChunkHint));
    return block->bytes;
}

XmlText XmlTextStore::settleInArena(XmlArena& arena, char* bytes, size_t used) {
    auto* block = reinterpret_cast<XmlText::Block*>(bytes - kBlockHeader);
    XmlText text;
    if (used <= XmlText::kInlineBytes) {
        arena.shrinkLast(block, 0);
        if (used > 0) {
            text = XmlText(std::string_view(bytes, used));
        }
        return text;
    }
    arena.shrinkLast(block, blockBytes(used));
    block->size = used;
    bytes[used] = '\0';
    text.word_ = reinterpret_cast<uintptr_t>(block);
    return text;
}

void XmlTextStore::relocate(XmlText& to, XmlText& from) noexcept {
    to.word_ = from.word_;
    from.word_ = 0;
}

size_t XmlTextStore::arenaBytes(std::string_view text) {
    return text.size() <= XmlText::kInlineBytes ? 0 : blockBytes(text.size());
}
