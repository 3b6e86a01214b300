#pragma once

#include <optional>
#include <string_view>

#include "platform/vga/image.h"

namespace previews {

// A PNG of any colour type through libpng, its limits set to kMaxPreviewSide a side; the
// colours as stored, any transparency dropped. nullopt when libpng refuses it.
std::optional<vga::RgbImage> DecodePreviewPng(std::string_view png);

}  // namespace previews
