/*
 * Turns a drawing file into pixels. ReadPreview looks at the first two bytes, then either decodes
 * the one picture of a text file or tries the listed pictures of a binary one in order.
 */
#include "previews/preview.h"

#include "previews/bmp.h"
#include "previews/png_decoder.h"

namespace previews {
namespace {

bool LooksLikeDwg(dos::ByteSource& source) {
    // A .dwg opens with its version text, such as AC1015.
    const auto start = source.ReadSome(0, 2);
    return start && *start == "AC";
}

}  // namespace

std::optional<vga::RgbImage> DecodeImage(const EncodedImage& image) {
    return image.Kind == ImageKind::Png ? DecodePreviewPng(image.Bytes) : DecodeBmp(image.Bytes);
}

std::optional<vga::RgbImage> ReadPreview(dos::ByteSource& source) {
    if (!LooksLikeDwg(source)) {
        const auto image = DxfImage(source);
        return image ? DecodeImage(*image) : std::nullopt;
    }
    for (const ImageEntry& entry : DwgImageEntries(source)) {
        auto bytes = source.Read(entry.Start, entry.Size);
        // An entry that cannot be read or decoded only passes the turn to the next one.
        if (!bytes)
            continue;
        if (auto preview = DecodeImage({entry.Kind, std::move(*bytes)}))
            return preview;
    }
    return std::nullopt;
}

std::optional<vga::RgbImage> ReadPreviewFile(const std::string& path) {
    const auto source = dos::FileSource::Open(path);
    if (!source)
        return std::nullopt;
    return ReadPreview(*source);
}

}  // namespace previews
