#include "slides/preview_screen.h"

#include "previews/layout.h"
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

std::optional<vga::RgbImage> DrawingPreviewScreen(const std::string& fullPath) {
    if (!VgaPresent())
        return std::nullopt;
    const std::unique_ptr<dos::ByteSource> source = Opener()(fullPath);
    if (!source)
        return std::nullopt;
    const std::optional<vga::RgbImage> preview = previews::ReadPreview(*source);
    if (!preview)
        return std::nullopt;
    return previews::PreviewScreen(*preview);
}
