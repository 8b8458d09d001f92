#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Where the writer puts its text: bytes gathered in room ahead, which the output grows or hands
// on when it is full, so that a piece costs one bounds check and one copy.
class XmlOutput {
  public:
    XmlOutput() = default;
    XmlOutput(const XmlOutput&) = delete;
    XmlOutput& operator=(const XmlOutput&) = delete;

    void append(const char* text, size_t length) {
        if (static_cast<size_t>(end_ - next_) < length) {
            overflow(text, length);
            return;
        }
        std::memcpy(next_, text, length);
        next_ += length;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    template <size_t N>
    void append(const char (&text)[N]) {
        append(text, N - 1);
    }
    void append(char c) {
        if (next_ == end_) {
            overflow(&c, 1);
            return;
        }
        *next_++ = c;
    }
    void appendBlanks(size_t count) {
        if (static_cast<size_t>(end_ - next_) < count) {
            appendManyBlanks(count);
            return;
        }
        std::memset(next_, ' ', count);
        next_ += count;
    }
    // Bytes written so far.
    size_t written() const { return handedOn_ + static_cast<size_t>(next_ - start_); }
    // About `more` bytes are still to come (a hint for an output that grows).
    virtual void expect(size_t /*more*/) {}

  protected:
    ~XmlOutput() = default;
    void appendManyBlanks(size_t count);
    // `text` does not fit in the room left.
    virtual void overflow(const char* text, size_t length) = 0;

    char* start_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t handedOn_ = 0;  // bytes no longer between start_ and next_
};

// Output into a std::string, after what it holds; the unused room is cut off at the end.
class StringOutput final : public XmlOutput {
  public:
    explicit StringOutput(std::string& out);
    ~StringOutput();
    void expect(size_t more) override;

  private:
    void overflow(const char* text, size_t length) override;
    void place(size_t used);

    std::string& out_;
};

// Output handed on in pieces of a fixed size; `handOn` takes each piece as it is full, and the
// rest at finish().
class PieceOutput final : public XmlOutput {
  public:
    static constexpr size_t kPieceBytes = 64 * 1024;

    explicit PieceOutput(std::function<void(const char*, size_t)> handOn);
    void finish();

  private:
    void overflow(const char* text, size_t length) override;
    void handOnBuffered();

    std::function<void(const char*, size_t)> handOn_;
    std::unique_ptr<char[]> buffer_;
};
