#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vga {

using Font8x16 = std::array<uint8_t, 256 * 16>;

// The first 256 glyphs of a PSF 1 font of 16-byte glyphs, plain or gzip-compressed.
[[nodiscard]] std::optional<Font8x16> LoadPsfFont(const std::string& path);

}  // namespace vga
