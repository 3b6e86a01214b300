// vesk-slide SLIDE PNG: draws one slide the way the display does and saves the screen.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "slides/slide.h"
#include "write_whole.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk-slide SLIDE PNG\n");
        return 2;
    }
    const std::string slidePath = argv[1], pngPath = argv[2];
    // Cleared so that an older value is not reported as the cause; if it is still 0 after a
    // failure, the message says "read error".
    errno = 0;
    // Asks for one byte above the limit: a result longer than kMaxSlideSize then shows that the
    // file is too big without all of it being read.
    const auto slide = ReadHostFile(slidePath, kMaxSlideSize + 1);
    if (!slide) {
        std::fprintf(stderr, "vesk-slide: cannot read %s: %s\n", slidePath.c_str(),
                     errno ? std::strerror(errno) : "read error");
        return 1;
    }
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
    // Comes after the drawing has succeeded, so a bad slide leaves an earlier PNG as it was.
    if (!WriteWhole(pngPath, *png)) {
        std::fprintf(stderr, "vesk-slide: cannot write %s: %s\n", pngPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
