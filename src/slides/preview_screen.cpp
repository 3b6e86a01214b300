/*
 * Finds the preview inside a drawing's file through a replaceable opener, so the same reader works
 * on host files or on another byte source.
 */
#include "slides/preview_screen.h"

#include "previews/preview.h"
#include "slides/vga_screen.h"

namespace {

std::unique_ptr<dos::ByteSource> OpenHostSource(const std::string& path) {
    return dos::FileSource::Open(path);
}

PreviewSourceOpener& Opener() {
    static PreviewSourceOpener opener = OpenHostSource;
    return opener;
}

}  // namespace

void SetPreviewSourceOpener(PreviewSourceOpener opener) {
    Opener() = opener ? std::move(opener) : PreviewSourceOpener(OpenHostSource);
}

std::optional<vga::RgbImage> DrawingPreview(const std::string& fullPath) {
    // Tested before the opener runs, so without a VGA no drawing is opened.
    if (!VgaPresent())
        return std::nullopt;
    const std::unique_ptr<dos::ByteSource> source = Opener()(fullPath);
    if (!source)
        return std::nullopt;
    return previews::ReadPreview(*source);
}
