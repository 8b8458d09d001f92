#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "persist/persistent.h"
#include "persist/ptstream.h"

// Expected persistence-stream bytes, written field by field: little-endian numbers, texts as a
// 32-bit length and their bytes, counts as 64 bits.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) {
        data += static_cast<char>(v);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            u8(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    Bytes& u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            u8(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    Bytes& text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        data += s;
        return *this;
    }
};

// What the persistence stream writes for `object` and everything it refers to: two objects
// with the same persisted state give the same bytes.
inline std::string streamedBytes(const Persistent& object) {
    std::stringstream bytes;
    optstream out(bytes);
    out.writePointer(&object);
    out.flush();
    return bytes.str();
}

inline std::string writeRoot(const Persistent* root) {
    return streamedBytes(*root);
}

// The object that `bytes` hold as their root, read as the state file reads it.
template <class T>
std::unique_ptr<T> readBack(const std::string& bytes) {
    std::istringstream in(bytes);
    iptstream stream(in);
    T* root = nullptr;
    stream.readPointer(root, true);
    stream.finish();
    return std::unique_ptr<T>(root);
}
