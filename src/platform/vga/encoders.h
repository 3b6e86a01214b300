#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/vga/image.h"

namespace vga {

// The frame resized to width x height. Where it shrinks, a target pixel takes the colour that
// is most frequent among the non-zero source pixels it covers (0 only when all are 0), so
// one-pixel lines on the black background survive; where it grows, pixels are repeated.
IndexedImage ScaleImage(const IndexedImage& image, int width, int height);
// The same for a full-colour picture, where no colour is the background: a target pixel takes the
// colour of its source pixels that is rarest around them, so one-pixel lines survive on black,
// on white paper and on the black around a white picture alike.
RgbImage ScaleImage(const RgbImage& image, int width, int height);

// The largest 4:3 size within width x height (at least 1 x 1).
struct Size2 {
    int Width = 0;
    int Height = 0;
    friend constexpr bool operator==(Size2, Size2) = default;
};
Size2 FitFourThree(int width, int height) noexcept;

// A palette PNG of the image; empty on failure. fast: quicker, larger compression.
std::string EncodePng(const IndexedImage& image, bool fast = false);
// Decodes a PNG into palette indices of the standard palette it was written with (tests, tools).
std::optional<IndexedImage> DecodePng(std::string_view png);
// An RGB PNG of the picture, its exact colours; empty on failure.
std::string EncodePng(const RgbImage& image, bool fast = false);
// Decodes any PNG to its colours (tests, tools).
std::optional<RgbImage> DecodeRgbPng(std::string_view png);

// The image as a DCS sixel sequence with its 16 colour registers; empty on failure.
std::string EncodeSixel(const IndexedImage& image);
// A full-colour picture as sixels: its own colours when it has at most 256, else 256 chosen
// from it by libsixel; empty on failure.
std::string EncodeSixel(const RgbImage& image);

// PNG bytes as kitty graphics commands: transmit and show at the cursor, base64 in chunks.
// keys: more of the first command's keys ("z=-1"), comma-separated.
std::string EncodeKitty(std::string_view png, std::string_view keys = {});
inline constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=A,q=2\x1b\\";

std::string Base64(std::string_view bytes);

}  // namespace vga
