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

    // `bytes` bytes aligned for any text block.
    void* allocate(size_t bytes);
    // About `bytes` bytes will be asked for: the next chunk takes that many at once.
    void expect(size_t bytes) { nextChunk_ = bytes; }
    // Gives back the unused end of the last allocation, which ends at `end` now.
    void shrinkLast(void* start, size_t bytes);
    bool empty() const { return last_ == nullptr; }

  private:
    struct Chunk;
    void release() noexcept;

    Chunk* last_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t nextChunk_ = 0;
};
