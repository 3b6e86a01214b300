#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/byte_source.h"
#include "platform/vga/image.h"

namespace previews {

// How a stored picture is encoded.
enum class ImageKind : uint8_t { Bmp, Png };

// One picture of a drawing's file, still encoded.
struct EncodedImage {
    ImageKind Kind = ImageKind::Bmp;
    std::string Bytes;  // a BMP without its file header, or a whole PNG
};

// Where a picture lies in a file.
struct ImageEntry {
    ImageKind Kind = ImageKind::Bmp;
    uint64_t Start = 0;
    uint32_t Size = 0;
};

// The pictures a .dwg of release 13 or later lists in its image block, the best first (PNG
// before BMP, the larger before the smaller); WMF and the header entry are left out. Empty for
// an older release, no block, or a block that does not check out. Reads the block's head only.
std::vector<ImageEntry> DwgImageEntries(dos::ByteSource& source);
// The picture of a .dxf's THUMBNAILIMAGE section, its hexadecimal lines decoded; nullopt
// when there is none or its text is damaged.
std::optional<EncodedImage> DxfImage(dos::ByteSource& source);

std::optional<vga::RgbImage> DecodeImage(const EncodedImage& image);

// The drawing's preview: the first of its pictures that decodes; nullopt when there is none.
// Tells a .dwg from a .dxf by its first bytes.
std::optional<vga::RgbImage> ReadPreview(dos::ByteSource& source);
[[nodiscard]] std::optional<vga::RgbImage> ReadPreviewFile(const std::string& path);

}  // namespace previews
