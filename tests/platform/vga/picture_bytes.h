/*
 * Turns the bytes a presenter wrote back into pictures a test can measure. The sixel helpers cut
 * the first image out of the bytes and hand it to libsixel, which allocates the pixel and palette
 * buffers they free. For kitty, KittyImages finds where each picture starts, collects its commands
 * and leaves the base64 to KittyPng, so a stream of several pictures has to go through KittyImages
 * first.
 */
#pragma once

#include <sixel.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vga/image.h"

// What a presenter sent, decoded back: its sixel and kitty pictures.
namespace vga_test {

// The first sixel image in bytes, decoded: its size and the rows holding a set pixel.
struct SixelSeen {
    int width = 0, height = 0;
    // Ascending, each row at most once: the scan stops at a row's first pixel that is not black.
    std::vector<int> rowsWithColour;
};

// Without a complete image, or when decoding fails, the size and rows stay zero and empty, so a
// test sees a wrong size instead of a crash.
inline SixelSeen FirstSixel(const std::string& bytes) {
    SixelSeen seen;
    const size_t begin = bytes.find("\x1bP");
    const size_t end = bytes.find("\x1b\\", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return seen;
    std::string sixel = bytes.substr(begin, end + 2 - begin);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int colours = 0;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                      static_cast<int>(sixel.size()), &pixels, &seen.width,
                                      &seen.height, &palette, &colours, nullptr)))
        return seen;
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            const int i = pixels[y * seen.width + x];
            // A set pixel is one whose palette entry is not 0, 0, 0; a pixel painted black counts
            // as unset.
            if (palette[3 * i] | palette[3 * i + 1] | palette[3 * i + 2]) {
                seen.rowsWithColour.push_back(y);
                break;
            }
        }
    }
    std::free(pixels);
    std::free(palette);
    return seen;
}

// The PNG a kitty presenter sent, from its base64 pieces.
inline std::string KittyPng(const std::string& raw) {
    std::string b64;
    // The first command holds a=T, the later pieces only the introducer, so everything after the
    // first match is taken as one picture.
    for (size_t at = raw.find("\x1b_Ga=T"); at != std::string::npos;
         at = raw.find("\x1b_G", at + 1)) {
        const size_t semicolon = raw.find(';', at);
        const size_t end = raw.find("\x1b\\", at);
        b64 += raw.substr(semicolon + 1, end - semicolon - 1);
    }
    std::string png;
    int bits = 0, value = 0;
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (char ch : b64) {
        if (ch == '=')
            break;
        value = (value << 6) | static_cast<int>(digits.find(ch));
        bits += 6;
        // A byte is cut off the top as soon as eight bits are there. For "QU" (16, 20) value is 16
        // * 64 + 20 = 1044 with 12 bits, and 1044 >> 4 gives 65, 'A'; four bits wait for the next
        // digit.
        if (bits >= 8) {
            bits -= 8;
            png += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return png;
}

// Each kitty picture sent, with the cell it was placed at.
struct KittyImage {
    int row = 0, column = 0;
    std::string png;
};

inline std::vector<KittyImage> KittyImages(const std::string& raw) {
    std::vector<KittyImage> images;
    for (size_t at = raw.find("\x1b_Ga=T"); at != std::string::npos;
         at = raw.find("\x1b_Ga=T", at + 1)) {
        KittyImage image;
        // The last control sequence before the picture has to be its cursor move, whose numbers
        // count from 1.
        const size_t csi = raw.rfind("\x1b[", at);
        std::sscanf(raw.c_str() + csi, "\x1b[%d;%dH", &image.row, &image.column);
        --image.row;
        --image.column;
        // Its commands up to the last piece of its data (m=0).
        std::string chunks;
        for (size_t from = at; from != std::string::npos;) {
            const size_t end = raw.find("\x1b\\", from);
            const std::string command = raw.substr(from, end + 2 - from);
            chunks += command;
            if (command.find("m=0;") != std::string::npos)
                break;
            from = raw.find("\x1b_G", end);
        }
        image.png = KittyPng(chunks);
        images.push_back(image);
    }
    return images;
}

// The colours of the first sixel image in bytes, pixel by pixel.
inline std::vector<vga::Rgb> SixelPixels(const std::string& bytes, int& width) {
    // The bytes must hold a complete image. The result is row by row: pixel x, y is at y * width +
    // x.
    const size_t begin = bytes.find("\x1bP");
    std::string sixel = bytes.substr(begin, bytes.find("\x1b\\", begin) + 2 - begin);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int colours = 0, height = 0;
    std::vector<vga::Rgb> out;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                      static_cast<int>(sixel.size()), &pixels, &width, &height,
                                      &palette, &colours, nullptr)))
        return out;
    for (int i = 0; i < width * height; ++i)
        out.push_back(
            {palette[3 * pixels[i]], palette[3 * pixels[i] + 1], palette[3 * pixels[i] + 2]});
    std::free(pixels);
    std::free(palette);
    return out;
}

// Sixel gives colours in percent, steps of 2.55 in 255: a 170 can come back as 168 or 171.
inline bool Near(vga::Rgb a, vga::Rgb b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

}  // namespace vga_test
