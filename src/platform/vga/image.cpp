#include "platform/vga/image.h"

namespace vga {

const Palette16& StandardPalette() noexcept {
    static const Palette16 palette = {{{0x00, 0x00, 0x00},
                                       {0x00, 0x00, 0xAA},
                                       {0x00, 0xAA, 0x00},
                                       {0x00, 0xAA, 0xAA},
                                       {0xAA, 0x00, 0x00},
                                       {0xAA, 0x00, 0xAA},
                                       {0xAA, 0x55, 0x00},
                                       {0xAA, 0xAA, 0xAA},
                                       {0x55, 0x55, 0x55},
                                       {0x55, 0x55, 0xFF},
                                       {0x55, 0xFF, 0x55},
                                       {0x55, 0xFF, 0xFF},
                                       {0xFF, 0x55, 0x55},
                                       {0xFF, 0x55, 0xFF},
                                       {0xFF, 0xFF, 0x55},
                                       {0xFF, 0xFF, 0xFF}}};
    return palette;
}

}  // namespace vga
