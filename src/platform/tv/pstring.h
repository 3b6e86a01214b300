#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// A length-prefixed string of at most N bytes, laid out as in a packed data record: one length
// byte, then N bytes. Dialog records are built of these and fixed-width integers.
template <size_t N>
struct PString {
    static_assert(N >= 1 && N <= 255);
    uint8_t Length = 0;
    char Text[N] = {};

    PString() = default;
    PString(std::string_view text) { Assign(text); }  // NOLINT: converting on purpose

    PString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    // Takes text, cut at N bytes.
    void Assign(std::string_view text) {
        Length = static_cast<uint8_t>(std::min(text.size(), N));
        std::memset(Text, 0, N);
        std::memcpy(Text, text.data(), Length);
    }
    std::string Str() const { return std::string(Text, std::min<size_t>(Length, N)); }
    static constexpr size_t Capacity() { return N; }
};

// Little-endian 16- and 32-bit fields, safe at any alignment inside a packed record.
template <typename T>
struct LittleEndian {
    static_assert(std::is_integral_v<T>);
    uint8_t Bytes[sizeof(T)] = {};

    LittleEndian() = default;
    LittleEndian(T value) { Set(value); }  // NOLINT: converting on purpose
    void Set(T value) {
        using U = std::make_unsigned_t<T>;
        const U u = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            Bytes[i] = static_cast<uint8_t>(u >> (8 * i));
    }
    T Get() const {
        using U = std::make_unsigned_t<T>;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u = static_cast<U>(u | (static_cast<U>(Bytes[i]) << (8 * i)));
        return static_cast<T>(u);
    }
    operator T() const { return Get(); }  // NOLINT: reads like the integer it holds
};
using LE16 = LittleEndian<uint16_t>;
using LE32 = LittleEndian<int32_t>;

static_assert(sizeof(PString<25>) == 26 && std::is_standard_layout_v<PString<25>>);
static_assert(sizeof(LE16) == 2 && alignof(LE16) == 1);
