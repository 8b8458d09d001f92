#pragma once

#include <cstdint>
#include <string>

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
