#pragma once

#include <optional>
#include <string_view>

#include "platform/vga/image.h"

namespace previews {

// The widest and tallest preview taken.
inline constexpr int kMaxPreviewSide = 4096;

// A device-independent bitmap without its 14-byte file header (its info header first):
// 1, 4, 8, 24 or 32 bits a pixel, uncompressed, rows bottom-up or top-down. nullopt for any
// other kind, a side beyond kMaxPreviewSide, or too few bytes.
std::optional<vga::RgbImage> DecodeBmp(std::string_view dib);

}  // namespace previews
