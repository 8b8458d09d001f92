#pragma once

#include <deque>
#include <string>

// The reply buffers handed to the host. A buffer is an exact NUL-terminated copy of a reply,
// allocated with MdaAlloc; the host gives it back through the matching FreeLast function,
// newest first.
class ResultBufferList {
  public:
    ResultBufferList() = default;
    ResultBufferList(const ResultBufferList&) = delete;
    ResultBufferList& operator=(const ResultBufferList&) = delete;
    // Unloading does not release buffers the host still holds.
    ~ResultBufferList() = default;

    // Copies `text` into a new buffer at the back and returns it; null when memory is exhausted.
    char* append(const std::string& text);
    // Releases the newest buffer; nothing when the list is empty.
    void releaseLast();
    size_t size() const { return buffers.size(); }

  private:
    std::deque<char*> buffers;
};

// Replies of ExecuteXMLCommand and of SetCallback, one pair of lists per thread.
ResultBufferList& commandResults();
ResultBufferList& callbackResults();
