/*
 * Hands out memory by advancing a pointer through the newest chunk and starts a new chunk when the
 * rest is too small. Chunks are linked from newest to oldest, only so that they can all be freed
 * together; single allocations are never freed. Moving an arena passes on the chain, so memory
 * already handed out keeps its address.
 */
#include "xml/xml_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "xml/xml_block.h"

namespace {

constexpr size_t kAlignment = 8;
constexpr size_t kLeastChunk = 256;
// Later chunks double up to this; a text longer than it gets a chunk of its own size.
constexpr size_t kMostChunk = size_t{64} << 20;

size_t aligned(size_t bytes) {
    // Rounds up to a multiple of 8, which works because 8 is a power of two: 13 becomes 16, and 16
    // stays 16.
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

}  // namespace

struct XmlArena::Chunk {
    Chunk* previous;
    size_t size;  // bytes after the header
};

XmlArena::XmlArena(XmlArena&& other) noexcept
    : last_(std::exchange(other.last_, nullptr)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      nextChunk_(std::exchange(other.nextChunk_, 0)) {}

XmlArena& XmlArena::operator=(XmlArena&& other) noexcept {
    if (this != &other) {
        release();
        last_ = std::exchange(other.last_, nullptr);
        next_ = std::exchange(other.next_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        nextChunk_ = std::exchange(other.nextChunk_, 0);
    }
    return *this;
}

XmlArena::~XmlArena() {
    release();
}

void XmlArena::release() noexcept {
    while (last_ != nullptr) {
        Chunk* previous = last_->previous;
        std::free(last_);
        last_ = previous;
    }
    next_ = nullptr;
    end_ = nullptr;
}

void* XmlArena::allocate(size_t bytes) {
    bytes = aligned(bytes);
    // A new arena has both pointers null, so zero bytes are left and the first nonempty request
    // makes a chunk. What remains of an older chunk is not used again.
    if (static_cast<size_t>(end_ - next_) < bytes) {
        const size_t grown = last_ == nullptr ? 0 : std::min(2 * last_->size, kMostChunk);
        // A first request of 100 bytes gets a chunk of 256; the next chunk then has at least 512.
        const size_t size = aligned(std::max({bytes, grown, nextChunk_, kLeastChunk}));
        // The expected size counts for one chunk only; later ones grow by doubling again.
        nextChunk_ = 0;
        void* room = resizedBlock(nullptr, aligned(sizeof(Chunk)) + size);
        auto* chunk = static_cast<Chunk*>(room);
        chunk->previous = last_;
        chunk->size = size;
        last_ = chunk;
        next_ = static_cast<char*>(room) + aligned(sizeof(Chunk));
        end_ = next_ + size;
    }
    void* given = next_;
    next_ += bytes;
    return given;
}

void XmlArena::shrinkLast(void* start, size_t bytes) {
    char* const from = static_cast<char*>(start);
    // Valid only for the latest allocation, since anything handed out after it would be given out
    // again. If 64 bytes were taken and 20 are used, next_ goes back to start + 24; a larger size
    // changes nothing.
    if (from + aligned(bytes) <= next_) {
        next_ = from + aligned(bytes);
    }
}
