#pragma once

#include <cstddef>

// Memory for the texts of one document: handed out in order from chunks that are all released
// together when the arena goes. Reading a document takes one allocation per chunk instead of one
// per text, and freeing it takes as few.
class XmlArena {
  public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;
    XmlArena(XmlArena&& other) noexcept;
    XmlArena& operator=(XmlArena&& other) noexcept;
    ~XmlArena();

    // `bytes` bytes aligned for any text block; the first chunk takes `firstChunkHint` bytes
    // when that is more (the caller's guess of what the whole document needs).
    void* allocate(size_t bytes, size_t firstChunkHint = 0);
    // Gives back the unused end of the last allocation, which ends at `end` now.
    void shrinkLast(void* start, size_t bytes);
    bool empty() const { return last_ == nullptr; }

  private:
    struct Chunk;
    void release() noexcept;

    Chunk* last_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};
