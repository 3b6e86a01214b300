// vesk-slide SLIDE PNG: draws one slide the way the display does and saves the screen.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "slides/slide.h"

namespace {

// Writes to a neighbouring ".tmp" file and renames it over the target, so a write that fails
// midway leaves an existing file at path as it was.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    // The stream's block has ended by now, so the file is closed before it is renamed.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace

// Returns 2 for wrong usage and 1 when a step reports failure, each with a message on stderr.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk-slide SLIDE PNG\n");
        return 2;
    }
    const std::string slidePath = argv[1], pngPath = argv[2];
    // Cleared so that a value left by earlier calls is not reported as the cause; if it is still
    // zero after a failed read, the message says "read error".
    errno = 0;
    const auto slide = ReadHostFile(slidePath, kMaxSlideSize + 1);
    if (!slide) {
        std::fprintf(stderr, "vesk-slide: cannot read %s: %s\n", slidePath.c_str(),
                     errno ? std::strerror(errno) : "read error");
        return 1;
    }
    // The read stops one byte past the limit, which is enough to detect an oversized file without
    // loading the rest.
    if (slide->size() > kMaxSlideSize) {
        std::fprintf(stderr, "vesk-slide: %s is too big for a slide\n", slidePath.c_str());
        return 1;
    }
    const auto png = RenderSlidePng(*slide);
    if (!png) {
        std::fprintf(stderr, "vesk-slide: %s is not an AutoCAD slide of level 2\n",
                     slidePath.c_str());
        return 1;
    }
    if (!WriteWhole(pngPath, *png)) {
        std::fprintf(stderr, "vesk-slide: cannot write %s: %s\n", pngPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
