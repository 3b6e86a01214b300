#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian byte building for expected file contents.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return U16(u & 0xFFFF).U16(u >> 16);
    }
    // A length byte and the text.
    Bytes& Str(const std::string& s) {
        // Reserved first: GCC 12 at -O2 otherwise warns of a false overflow (-Wstringop-overflow).
        data.reserve(data.size() + 1 + s.size());
        U8(static_cast<uint8_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // A date field: a length byte and 8 bytes, zero-padded.
    Bytes& Date(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        for (size_t i = 0; i < 8; ++i)
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
};
