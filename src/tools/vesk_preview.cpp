// vesk-preview DRAWING PNG: writes the preview a .dwg or .dxf holds as a PNG of its own size
// and colours. Exit status: 0 written, 1 the drawing holds no preview, 2 wrong arguments,
// 3 the drawing cannot be read or the PNG cannot be written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/vga/encoders.h"
#include "previews/preview.h"
#include "write_whole.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk-preview DRAWING PNG\n");
        return 2;
    }
    const std::string drawingPath = argv[1], pngPath = argv[2];
    const auto source = dos::FileSource::Open(drawingPath);
    if (!source) {
        std::fprintf(stderr, "vesk-preview: cannot read %s: %s\n", drawingPath.c_str(),
                     std::strerror(errno));
        return 3;
    }
    const auto preview = previews::ReadPreview(*source);
    if (!preview) {
        std::fprintf(stderr, "vesk-preview: %s holds no preview that can be shown\n",
                     drawingPath.c_str());
        return 1;
    }
    const std::string png = vga::EncodePng(*preview);
    if (png.empty() || !WriteWhole(pngPath, png)) {
        std::fprintf(stderr, "vesk-preview: cannot write %s: %s\n", pngPath.c_str(),
                     std::strerror(errno ? errno : EIO));
        return 3;
    }
    return 0;
}
