/*
 * Runs one input through the preview reader, then straight through the bitmap and PNG decoders,
 * and answers with the first broken bound. CheckPicture judges all three results alike; the
 * preview is also laid out on a screen, whose size must come out fixed.
 */
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "previews/bmp.h"
#include "previews/layout.h"
#include "previews/png_decoder.h"
#include "previews/preview.h"
#include "previews/preview_support.h"

namespace fuzz {

namespace {

std::string CheckPicture(const std::optional<vga::RgbImage>& image, const char* what) {
    // Giving no picture is a correct answer, so only a picture that exists is measured.
    if (!image)
        return {};
    if (image->Width < 1 || image->Height < 1 || image->Width > previews::kMaxPreviewSide ||
        image->Height > previews::kMaxPreviewSide)
        return std::string(what) + " gives a picture beyond the size limit";
    if (image->Pixels.size() != static_cast<size_t>(image->Width) * image->Height)
        return std::string(what) + " gives a picture whose pixels do not fill it";
    return {};
}

}  // namespace

std::string ReadPreviewBytes(std::span<const uint8_t> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    previews_test::CountingSource source(view);
    const auto preview = previews::ReadPreview(source);
    if (source.shortRead)
        return "a read came back with another size than asked";
    if (std::string problem = CheckPicture(preview, "the reader"); !problem.empty())
        return problem;
    if (preview) {
        // CheckPicture has passed by now, so the layout gets sides of at least 1 and a full pixel
        // buffer.
        const vga::RgbImage screen = previews::PreviewScreen(*preview);
        if (screen.Width != 640 || screen.Height != 480 || screen.Pixels.size() != 640u * 480u)
            return "the preview's screen is not 640 x 480";
    }
    if (std::string problem = CheckPicture(previews::DecodeBmp(view), "the bitmap decoder");
        !problem.empty())
        return problem;
    return CheckPicture(previews::DecodePreviewPng(view), "the PNG decoder");
}

}  // namespace fuzz
