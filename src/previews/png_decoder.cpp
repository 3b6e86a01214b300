/*
 * Decodes a PNG held in memory into 8-bit RGB pixels through libpng. DecodePreviewPng checks the
 * signature, creates the libpng structures and owns everything that must outlive an error; Decode
 * does the reading, with ReadInput feeding it bytes. Any libpng error raised there goes through
 * Fail, which jumps back to the setjmp in Decode and makes it return false.
 */
#include "previews/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "previews/bmp.h"

namespace previews {
namespace {

// Bounds what a hostile chunk (text, profile) may make libpng allocate.
constexpr png_alloc_size_t kChunkLimit = 8u << 20;

struct Input {
    std::string_view bytes;
    size_t at = 0;
};

void ReadInput(png_structp png, png_bytep into, png_size_t size) {
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return, so the copy below runs only when enough bytes are left.
    if (size > input->bytes.size() - input->at)
        png_error(png, "truncated");
    std::memcpy(into, input->bytes.data() + input->at, size);
    input->at += size;
}

void Quiet(png_structp, png_const_charp) {}

// libpng requires its error handler not to return, hence the jump.
void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Kept apart from the setjmp frame: nothing with a destructor lives between setjmp and a
// longjmp into it, only what the caller made before.
bool Decode(png_structp png, png_infop info, Input& input, vga::RgbImage& image,
            std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &input, ReadInput);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxPreviewSide || height > kMaxPreviewSide)
        return false;
    // Palette, grey, 16-bit and alpha images all become three bytes a pixel. The requests must
    // precede png_read_update_info, which recomputes the row size checked below.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 3)
        return false;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Pixels.resize(size_t{width} * height);
    rows.resize(height);
    // libpng writes straight into the pixels, so they must not be resized once these pointers are
    // taken.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image.Pixels.data() + size_t{y} * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<vga::RgbImage> DecodePreviewPng(std::string_view bytes) {
    static_assert(sizeof(vga::Rgb) == 3, "rows are read straight into the pixels");
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8))
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    if (png == nullptr)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    png_set_user_limits(png, kMaxPreviewSide, kMaxPreviewSide);
    png_set_chunk_malloc_max(png, kChunkLimit);
    Input input{bytes};
    vga::RgbImage image;
    std::vector<png_bytep> rows;
    const bool decoded = Decode(png, info, input, image, rows);
    // Decode returns normally on success and on error alike, so this one call frees libpng's
    // memory in both cases.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        return std::nullopt;
    return image;
}

}  // namespace previews
