// A preview beside its facts, in each presenter: the picture whole and in its own colours, the
// facts as the terminal's text in cells of their own, and only what the locale holds sent.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/vga/cell_screen.h"
#include "platform/vga/fake_driver.h"
#include "platform/vga/layout.h"
#include "platform/vga/picture_bytes.h"
#include "platform/vga/presenter.h"
#include "support/temp_dir.h"

namespace {

using vga::Rgb;
using vga_test::CellScreen;
using vga_test::FakeDriver;

constexpr Rgb kDarkGrey{33, 40, 48};  // the hall preview's background
constexpr Rgb kLine{0, 153, 255};

// A 256 x 94 preview on dark grey, a one-pixel line across row 47 and a yellow corner pixel.
vga::RgbImage Preview() {
    vga::RgbImage preview{256, 94, std::vector<Rgb>(256 * 94, kDarkGrey)};
    for (int x = 0; x < 256; ++x)
        preview.Pixels[47 * 256 + x] = kLine;
    preview.Pixels[0] = {255, 255, 0};
    return preview;
}

// The facts block the display draws beside a preview: a frame over rows 0 to 8, columns 10 to
// 69, its lines of text; "MÜLLER" in the PC's code page.
struct Facts {
    vga::IndexedImage screen{640, 480, std::vector<uint8_t>(640 * 480), vga::StandardPalette()};
    vga::GraphicsText text;
    Facts() {
        text.Put(0, 10, 2, 0, "\xC9" + std::string(58, '\xCD') + "\xBB");
        for (int row = 1; row < 8; ++row) {
            text.Put(row, 10, 2, 0, "\xBA");
            text.Put(row, 69, 2, 0, "\xBA");
        }
        text.Put(8, 10, 2, 0, "\xC8" + std::string(58, '\xCD') + "\xBC");
        text.Put(1, 15, 1, 0, "Number:   42");
        text.Put(3, 15, 1, 0, "Client:   M\x9ALLER GMBH");
        text.Put(7, 28, 2, 0, "Press a key to continue");
    }
};

vga::PictureWindow Window(TPoint size, TPoint cell) {
    return {size.x, size.y - 1, {cell.x, cell.y}};
}

// Whether a cell of the screen is in the rectangle of the picture's cells.
bool InPicture(const vga::BesideLayout& layout, vga::Size2 cell, int row, int column) {
    const vga::Size2 size = layout.Picture.Fit.Size;
    return row >= layout.Picture.Row &&
           row < layout.Picture.Row + (size.Height + cell.Height - 1) / cell.Height &&
           column >= layout.Picture.Column &&
           column < layout.Picture.Column + (size.Width + cell.Width - 1) / cell.Width;
}

// The facts' text where the layout puts it, and nothing written in the picture's cells.
void ExpectFactsAsText(const std::string& raw, TPoint size, const vga::BesideLayout& layout,
                       vga::Size2 cell) {
    CellScreen screen(size.x, size.y);
    screen.Feed(raw);
    const int top = layout.TextRow, left = layout.TextColumn;
    EXPECT_EQ(screen.Text(top, left, 3), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90");  // ╔══
    EXPECT_EQ(screen.At(top, left).Foreground, 32);
    EXPECT_EQ(screen.Text(top + 1, left + 5, 12), "Number:   42");
    EXPECT_EQ(screen.At(top + 1, left + 5).Foreground, 34);
    EXPECT_EQ(screen.Text(top + 3, left + 5, 21), "Client:   M\xC3\x9CLLER GMBH");
    EXPECT_EQ(screen.Text(top + 7, left + 18, 23), "Press a key to continue");
    for (int row = 0; row < size.y; ++row) {
        for (int column = 0; column < size.x; ++column) {
            if (InPicture(layout, cell, row, column)) {
                ASSERT_EQ(screen.At(row, column).Text, " ") << row << "," << column;
            }
        }
    }
}

}  // namespace

TEST(VgaBeside, SixelShowsThePictureWholeAtItsPlaceAndTheFactsAsText) {
    const TPoint sizes[] = {{80, 25}, {100, 32}, {120, 40}};
    for (const TPoint size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        FakeDriver driver;
        driver.size = size;
        driver.cell = {6, 13};
        const Facts facts;
        vga::MakeSixelPresenter(driver)->ShowBeside(Preview(), facts.screen, facts.text);
        const vga::BesideLayout layout =
            vga::PlaceBeside(Window(size, driver.cell), {256, 94}, {60, 9});
        const int k = layout.Picture.Fit.Factor;
        ASSERT_GE(k, 1);
        int width = 0;
        const std::vector<Rgb> pixels = vga_test::SixelPixels(driver.raw, width);
        ASSERT_EQ(width, 256 * k);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(256 * k * 94 * k));
        const vga::RgbImage preview = Preview();
        for (int y = 0; y < 94 * k; ++y)
            for (int x = 0; x < 256 * k; ++x)
                ASSERT_TRUE(vga_test::Near(pixels[static_cast<size_t>(y) * width + x],
                                           preview.At(x / k, y / k)))
                    << x << "," << y;
        const std::string at = "\x1b[" + std::to_string(layout.Picture.Row + 1) + ";" +
                               std::to_string(layout.Picture.Column + 1) + "H\x1bP";
        EXPECT_NE(driver.raw.find(at), std::string::npos);
        ExpectFactsAsText(driver.raw, size, layout, {6, 13});
    }
}

TEST(VgaBeside, KittySendsThePicturesOwnPixelsEnlargedAndTheFactsAsText) {
    FakeDriver driver;
    driver.size = {120, 40};
    driver.cell = {9, 18};  // 1080 x 702: the picture four times its size
    const Facts facts;
    vga::MakeKittyPresenter(driver)->ShowBeside(Preview(), facts.screen, facts.text);
    const vga::BesideLayout layout =
        vga::PlaceBeside(Window(driver.size, driver.cell), {256, 94}, {60, 9});
    ASSERT_EQ(layout.Picture.Fit.Factor, 4);
    const auto images = vga_test::KittyImages(driver.raw);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].row, layout.Picture.Row);
    EXPECT_EQ(images[0].column, layout.Picture.Column);
    const auto image = vga::DecodeRgbPng(images[0].png);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width, 1024);
    ASSERT_EQ(image->Height, 376);
    const vga::RgbImage preview = Preview();
    for (int y = 0; y < 376; ++y)
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(image->At(x, y), preview.At(x / 4, y / 4)) << x << "," << y;
    ExpectFactsAsText(driver.raw, driver.size, layout, {9, 18});
}

// The symbols take only the picture's cells, and a dark background stays dark grey: in the 16
// colours the terminal's dark grey, with 256 one of their greys, never black.
TEST(VgaBeside, TheTextPresenterDrawsThePictureInTheCellsTheFactsLeave) {
    for (const term::TColorMode colours :
         {term::TColorMode::Colors16, term::TColorMode::Colors256}) {
        SCOPED_TRACE(term::ColorModeName(colours));
        FakeDriver driver;
        driver.size = {80, 25};
        vga::PresenterOptions options;
        options.Colors = colours;
        const Facts facts;
        vga::MakeTextPresenter(driver, options)->ShowBeside(Preview(), facts.screen, facts.text);
        const vga::BesideLayout layout =
            vga::PlaceBeside(Window(driver.size, {2, 4}), {256, 94}, {60, 9});
        ASSERT_GT(layout.Picture.Fit.Size.Width, 100);
        CellScreen screen(80, 25);
        screen.Feed(driver.raw);
        const int left = layout.TextColumn, top = layout.TextRow;
        EXPECT_EQ(screen.Text(top + 1, left + 5, 12), "Number:   42");
        EXPECT_EQ(screen.Text(top + 7, left + 18, 23), "Press a key to continue");
        int symbols = 0;
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                const bool inPicture = InPicture(layout, {2, 4}, row, column);
                const bool inFacts =
                    row >= top && row < top + 9 && column >= left && column < left + 60;
                ASSERT_FALSE(inPicture && inFacts) << row << "," << column;
                if (screen.At(row, column).Text != " " && !inFacts) {
                    EXPECT_TRUE(inPicture)
                        << "a symbol outside the picture at " << row << "," << column;
                    ++symbols;
                }
            }
        }
        EXPECT_GT(symbols, 0);
        // The middle of the picture's first row is background: not black.
        const auto& cell = screen.At(layout.Picture.Row, layout.Picture.Column + 20);
        if (colours == term::TColorMode::Colors16) {
            EXPECT_TRUE(cell.Background == 100 || cell.Foreground == 90)
                << cell.Foreground << "/" << cell.Background;
        } else {
            // 256 colours come as 1000 and their number; 16 is black, 232 to 255 the greys.
            EXPECT_TRUE((cell.Background >= 1232 && cell.Background <= 1240) ||
                        (cell.Foreground >= 1232 && cell.Foreground <= 1240))
                << cell.Foreground << "/" << cell.Background;
        }
    }
}

// png:DIR writes the 640 x 480 screen of the same layout, the facts in the PC's font.
TEST(VgaBeside, PngDirWritesTheComposedScreen) {
    const TTempDir scratch("vesk-vga-beside-png");
    const auto presenter = vga::MakePngDirPresenter((scratch.Path() / "shots").string());
    ASSERT_NE(presenter, nullptr);
    const Facts facts;
    presenter->ShowBeside(Preview(), facts.screen, facts.text);
    std::ifstream in(scratch.Path() / "shots" / "screen-0001.png", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto image = vga::DecodeRgbPng(bytes.str());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixels, vga::ComposeBeside(Preview(), facts.screen, facts.text).Pixels);
}

// Where the locale has no box drawing or Ü, the facts come in the terminal's line-drawing set
// or ASCII stand-ins: nothing but ASCII reaches the terminal.
TEST(VgaBeside, OnlyWhatTheLocaleHoldsIsSent) {
    const auto none = [](char32_t) { return std::string(); };
    struct Case {
        const char* name;
        term::TCharset charset;
        std::string corner;  // ╔ as sent
    } cases[] = {
        {"line drawing", term::NarrowCharset(none, "llqqkkxxjjmm", "\x1b(0", "\x1b(B"), "\x1b(0l"},
        {"ASCII", term::NarrowCharset(none, "", "", ""), "+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vga::PresenterOptions options;
        options.Charset = c.charset;
        FakeDriver driver;
        driver.cell = {6, 13};
        const Facts facts;
        vga::MakeSixelPresenter(driver, std::nullopt, options)
            ->ShowBeside(Preview(), facts.screen, facts.text);
        vga::MakeKittyPresenter(driver, options)->ShowBeside(Preview(), facts.screen, facts.text);
        for (size_t i = 0; i < driver.raw.size(); ++i)
            ASSERT_LT(static_cast<unsigned char>(driver.raw[i]), 0x80) << "byte " << i;
        EXPECT_NE(driver.raw.find(c.corner), std::string::npos);
        EXPECT_NE(driver.raw.find("Client:   M?LLER GMBH"), std::string::npos);
    }
}
