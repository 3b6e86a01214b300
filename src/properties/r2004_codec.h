#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The coding of a .dwg of release 2004 and later: its encrypted file header, its page checksums
// and its compression (an LZ77 variant).
namespace properties {

// The header at 0x80 is stored XORed with a generated sequence; applying it again decodes it.
std::string XorR2004Header(std::string_view bytes);

// The pages' checksum (two running sums modulo 65521), continued from seed.
uint32_t R2004Checksum(uint32_t seed, std::string_view bytes) noexcept;

// The bytes of a compressed stream, which must end with its end mark and give at most maxSize
// bytes; nullopt when it is damaged or gives more.
std::optional<std::string> DecompressR2004(std::string_view compressed, size_t maxSize);

}  // namespace properties
