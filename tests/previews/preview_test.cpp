/*
 * Exercises reading the thumbnail picture out of DWG and DXF drawings, including input too damaged
 * to give one. Sample drawings are compared by size and by single pixels, while drawings built in
 * memory let a test spoil one field at a time. Preview reads from a string and ReadPreviewFile
 * from disk, and for the samples both must give the same picture. An empty optional means that
 * there is no preview.
 */
#include "previews/preview.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga/encoders.h"
#include "preview_support.h"
#include "previews/bmp.h"
#include "previews/png_decoder.h"
#include "support/test_data.h"

namespace {

using namespace previews_test;
using dos::MemorySource;
using vga::Rgb;
using vga::RgbImage;

// The source lives no longer than this call, so the picture must own its pixels.
std::optional<RgbImage> Preview(const std::string& bytes) {
    MemorySource source(bytes);
    return previews::ReadPreview(source);
}

TEST(PreviewSamples, EachRealDrawingGivesItsPictureInItsColoursOrNone) {
    struct Probe {
        int x, y;
        Rgb colour;
    };
    struct Case {
        const char* file;
        int width, height;  // 0: no preview
        std::vector<Probe> probes;
    } cases[] = {
        {"acadsharp/sample_AC1014.dwg", 184, 66, {{0, 0, {33, 40, 48}}}},
        {"acadsharp/sample_AC1015.dwg", 184, 66, {{0, 0, {33, 40, 48}}}},
        // Bottom-up rows: the white line at the top of the picture is at the end of the data.
        {"acadsharp/sample_AC1018.dwg", 184, 66, {{0, 0, {33, 40, 48}}, {21, 0, {255, 255, 255}}}},
        {"acadsharp/sample_AC1021.dwg", 256, 94, {{0, 0, {33, 40, 48}}}},
        {"acadsharp/sample_AC1024.dwg", 256, 94, {{30, 0, {255, 255, 255}}}},
        {"acadsharp/sample_AC1027.dwg", 256, 94, {{0, 0, {33, 40, 48}}}},
        {"acadsharp/sample_AC1032.dwg", 256, 94, {{0, 0, {33, 40, 48}}, {43, 21, {0, 153, 255}}}},
        {"acadsharp/empty.dwg", 256, 91, {{0, 0, {33, 40, 48}}}},
        {"acadsharp/BLOCKPOLARPARAMETER.dwg", 0, 0, {}},
        {"ezdxf/dimtad-dimjust.dwg",
         512,
         318,
         {{0, 0, {255, 255, 255}}, {65, 62, {191, 191, 255}}}},
        {"ezdxf/807_1.dwg", 512, 265, {{0, 0, {0, 0, 0}}, {118, 91, {8, 8, 8}}}},
        {"ezdxf/text_fonts.dxf", 64, 33, {{0, 0, {0, 0, 0}}, {8, 2, {0, 253, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = SampleDrawing(c.file);
        // No bytes also give no preview, so the case with width 0 would pass without this check.
        ASSERT_FALSE(bytes.empty());
        const auto preview = Preview(bytes);
        const auto fromFile =
            previews::ReadPreviewFile(std::string(VESK_TEST_DATA) + "/drawings/" + c.file);
        if (c.width == 0) {
            EXPECT_FALSE(preview);
            EXPECT_FALSE(fromFile);
            continue;
        }
        ASSERT_TRUE(preview);
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(fromFile->Pixels, preview->Pixels);
        EXPECT_EQ(preview->Width, c.width);
        EXPECT_EQ(preview->Height, c.height);
        for (const Probe& p : c.probes)
            EXPECT_EQ(preview->At(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(PreviewSamples, OnlyTheImageBlockIsReadNeverTheDrawing) {
    for (const char* file : {"acadsharp/sample_AC1021.dwg", "ezdxf/807_1.dwg",
                             "acadsharp/sample_AC1032.dwg", "acadsharp/BLOCKPOLARPARAMETER.dwg"}) {
        SCOPED_TRACE(file);
        const std::string head = SampleDrawing(file);
        // 4 << 20 is 4,194,304 bytes of filler after the sample. A reader that loaded its whole
        // source, or searched to the end for a picture, would go past head.size().
        const std::string whole = head + std::string(4 << 20, '\x5A');
        CountingSource source(whole);
        previews::ReadPreview(source);
        EXPECT_LE(source.furthest, head.size());
        EXPECT_LE(source.read, head.size());
    }
}

TEST(PreviewSamples, AFileThatCannotBeOpenedHasNone) {
    EXPECT_FALSE(previews::ReadPreviewFile(std::string(VESK_TEST_DATA) + "/drawings/none.dwg"));
    // This path is the folder that holds the samples, so something exists there but it is not a
    // file.
    EXPECT_FALSE(previews::ReadPreviewFile(std::string(VESK_TEST_DATA) + "/drawings"));
}

// The block of DwgHead({one BMP}) starts here; its entry table at kBlock + 21.
constexpr uint32_t kBlock = 0x1C0;
// 0x1C0 + 21 = 0x1D5. Before it come the start sentinel, the overall size at + 16 and the one byte
// entry count at + 20. An entry has its start at + 1 and its size at + 5, four bytes each.
constexpr uint32_t kEntry = kBlock + 21;

TEST(PreviewDwg, ADamagedOrUnusableBlockMeansNoPreview) {
    const std::string bmp = Bmp24(Telling(4, 3));
    const std::string good = DwgHead({{2, bmp}});
    // Shows that the undamaged file works, so the refusal of a damaged copy below comes from the
    // change made to it.
    ASSERT_TRUE(Preview(good));
    struct Case {
        const char* what;
        std::function<std::string()> make;
    } cases[] = {
        {"bad start sentinel",
         [&] {
             std::string b = good;
             b[kBlock + 3] ^= 1;
             return b;
         }},
        {"bad end sentinel",
         [&] {
             std::string b = good;
             b.back() ^= 1;
             return b;
         }},
        {"seeker past the end",
         [&] {
             std::string b = good;
             // The seeker at 0x0D holds the block's offset in the file.
             Put32(b, 0x0D, static_cast<uint32_t>(b.size()) + 100);
             return b;
         }},
        {"seeker at the top of the range",
         [&] {
             std::string b = good;
             // In 32 bits, adding 16 to this gives 0, so comparing a wrapped sum with the file
             // size would let it pass.
             Put32(b, 0x0D, 0xFFFFFFF0u);
             return b;
         }},
        {"overall size overflowing",
         [&] {
             std::string b = good;
             Put32(b, kBlock + 16, 0xFFFFFFFFu);
             return b;
         }},
        {"entry size overflowing",
         [&] {
             std::string b = good;
             Put32(b, kEntry + 5, 0xFFFFFFFFu);
             return b;
         }},
        {"entry start and size wrapping round",
         [&] {
             std::string b = good;
             Put32(b, kEntry + 1, 0xFFFFFFF0u);
             // 0xFFFFFFF0 + 0x20 = 0x10 in 32 bits: the end seems to lie inside the file although
             // the start is far beyond it.
             Put32(b, kEntry + 5, 0x20);
             return b;
         }},
        {"entry inside the table",
         [&] {
             std::string b = good;
             Put32(b, kEntry + 1, kBlock);
             return b;
         }},
        {"entry count beyond the block",
         [&] {
             std::string b = good;
             // 255 entries of nine bytes take 2,295 bytes, far more than the block around a 4 by 3
             // picture has.
             b[kBlock + 20] = '\xFF';
             return b;
         }},
        {"zero entries", [] { return DwgHead({}); }},
        {"header entry only",
         [] {
             return DwgHead({{1, std::string(80, '\x01')}});
         }},
        {"WMF only",
         [&] {
             return DwgHead({{3, bmp}});
         }},
        {"unknown type",
         [&] {
             return DwgHead({{9, bmp}});
         }},
        {"truncated image",
         [&] {
             return DwgHead({{2, bmp.substr(0, bmp.size() - 5)}});
         }},
        {"PNG entry holding no PNG",
         [&] {
             return DwgHead({{6, bmp}});
         }},
        {"release 12",
         [&] {
             // The block itself is good, so the version text alone must cause the refusal.
             return DwgHead({{2, bmp}}, "AC1009");
         }},
        {"no version",
         [&] {
             return DwgHead({{2, bmp}}, "ACX018");
         }},
        {"file ending inside the block", [&] { return good.substr(0, kBlock + 30); }},
        {"file ending before the seeker", [&] { return good.substr(0, 0x0F); }},
        {"empty file", [] { return std::string(); }},
    };
    // The two cut files end 30 bytes into the block and after 15 bytes, where just two of the
    // seeker's four bytes at 0x0D are left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Preview(c.make()));
    }
}

TEST(PreviewDwg, TakesTheBestPictureThatDecodesWhereverTheBlockLies) {
    const RgbImage small = Telling(2, 2), large = Telling(8, 6), png = Telling(3, 5);
    const std::string pngBytes = vga::EncodePng(png);
    struct Case {
        const char* what;
        std::vector<DwgEntry> entries;
        // Refers to one of the images above, which must outlive the table.
        const RgbImage& expected;
    } cases[] = {
        {"PNG before a larger BMP", {{2, Bmp24(large)}, {6, pngBytes}}, png},
        {"the larger BMP",
         {{2, Bmp24(small)}, {1, std::string(80, '\0')}, {2, Bmp24(large)}},
         large},
        {"a broken PNG gives way", {{6, pngBytes.substr(0, 40)}, {2, Bmp24(small)}}, small},
        {"a broken larger BMP gives way",
         {{2, Bmp24(small)}, {2, Bmp24(large).substr(0, 100)}},
         small},
    };
    for (const Case& c : cases) {
        // The same entries are tried at four offsets, so a reader with one fixed place for the
        // block instead of the seeker would fail.
        for (uint32_t blockAt : {0x58u, 0xDCu, 0x1C0u, 0xD20u}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(blockAt));
            const auto preview = Preview(DwgHead(c.entries, "AC1024", blockAt));
            ASSERT_TRUE(preview);
            // With the width and the number of pixels equal, the height is equal too.
            EXPECT_EQ(preview->Width, c.expected.Width);
            EXPECT_EQ(preview->Pixels, c.expected.Pixels);
        }
    }
    // Releases after the last one known keep the layout.
    EXPECT_TRUE(Preview(DwgHead({{2, Bmp24(small)}}, "AC1036")));
    // With AC1009 refused above, this puts the lower limit between the two.
    EXPECT_TRUE(Preview(DwgHead({{2, Bmp24(small)}}, "AC1012")));
}

// Wraps the thumbnail text, which may be empty, between a header section and EOF. The newline must
// be the one used in the thumbnail, since it is not converted.
std::string Dxf(const std::string& thumbnail, const char* newline = "\n") {
    std::string text;
    auto group = [&](const std::string& code, const std::string& value) {
        text += code + newline + value + newline;
    };
    group("  0", "SECTION");
    group("  2", "HEADER");
    group("  9", "$ACADVER");
    group("  1", "AC1018");
    group("  0", "ENDSEC");
    text += thumbnail;
    group("  0", "EOF");
    return text;
}

TEST(PreviewDxf, TheThumbnailLinesAreDecodedWhateverTheCountSays) {
    // A row of 30 pixels is 90 bytes and padded to 92 in a BMP, so the padding has to be skipped
    // for the pixels to match.
    const RgbImage picture = Telling(30, 7);
    const std::string bmp = Bmp24(picture);
    // Wrong counts do no harm because the digits themselves give the length. The refused texts
    // include one with a digit left over, one with G among the digits, and a thumbnail placed
    // after EOF, which is ignored.
    struct Case {
        const char* what;
        std::string dxf;
        bool shown;
    } cases[] = {
        {"count right", Dxf(DxfThumbnail(bmp, bmp.size())), true},
        {"count too small", Dxf(DxfThumbnail(bmp, 10)), true},
        {"count too large", Dxf(DxfThumbnail(bmp, bmp.size() * 100)), true},
        {"lines ending CR LF", Dxf(DxfThumbnail(bmp, bmp.size(), "\r\n"), "\r\n"), true},
        {"with the bitmap's file header",
         Dxf(DxfThumbnail("BM" + std::string(12, '\0') + bmp, bmp.size() + 14)), true},
        {"no thumbnail", Dxf(""), false},
        {"odd digits",
         Dxf("  0\nSECTION\n  2\nTHUMBNAILIMAGE\n310\n" + HexText(bmp) + "A\n  0\nENDSEC\n"),
         false},
        {"not a digit", Dxf("  0\nSECTION\n  2\nTHUMBNAILIMAGE\n310\n28G0\n  0\nENDSEC\n"), false},
        {"bitmap cut short", Dxf(DxfThumbnail(bmp.substr(0, bmp.size() - 3), bmp.size())), false},
        {"thumbnail after the end", Dxf("") + DxfThumbnail(bmp, bmp.size()), false},
        {"a file of one endless line", std::string(200000, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto preview = Preview(c.dxf);
        ASSERT_EQ(preview.has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(preview->Pixels, picture.Pixels);
        }
    }
}

}  // namespace
