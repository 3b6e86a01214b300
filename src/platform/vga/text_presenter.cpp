#include <chafa.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/tv/driver.h"
#include "platform/vga/encoders.h"
#include "platform/vga/graphics_text.h"
#include "platform/vga/layout.h"
#include "platform/vga/presenter.h"
#include "platform/vga/terminal_screen.h"

namespace vga {
namespace {

// A cell holds two by two quadrant dots, and is twice as high as wide: for the layout, a cell
// of 2 x 4 square pixels, each dot 1 x 2 of them.
constexpr Size2 kCellPixels{2, 4};
// The pixels chafa weighs in each cell: each dot blown up to 4 x 4, so that chafa finds each
// cell's quadrants exactly, averaging nothing.
constexpr int kCanvasCell = 8;
constexpr int kDotPixels = 4;
// Not black unless this dark: a dark background stays dark grey in the 16 colours.
constexpr int kBlackAtMost = 24;

struct ChafaDeleter {
    void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
    void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
template <typename T>
using ChafaPtr = std::unique_ptr<T, ChafaDeleter>;

int DistanceSquared(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The nearest of the 16 standard colours, black only for what is nearly black.
Rgb NearestKeepingDark(Rgb colour) {
    const Palette16& palette = StandardPalette();
    const bool black = std::max({colour.r, colour.g, colour.b}) <= kBlackAtMost;
    size_t best = black ? 0 : 1;
    for (size_t i = best + 1; i < palette.size(); ++i)
        if (DistanceSquared(colour, palette[i]) < DistanceSquared(colour, palette[best]))
            best = i;
    return black ? palette[0] : palette[best];
}

RgbImage AsRgb(const IndexedImage& image) {
    return ToRgb(image);
}
const RgbImage& AsRgb(const RgbImage& image) {
    return image;
}

// The picture of place's size as dots (a dot is 1 x 2 of its pixels), the cells it covers made
// whole with black, each dot blown up for chafa, three bytes a pixel.
template <typename Image>
std::vector<uint8_t> Canvas(const Image& picture, Size2 size, int columns, int rows, bool exact) {
    const RgbImage dots =
        AsRgb(Fit(picture, {std::max(1, size.Width), std::max(1, size.Height / 2)}));
    const int width = columns * kCanvasCell;
    const int height = rows * kCanvasCell;
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < dots.Height && y * kDotPixels < height; ++y) {
        for (int x = 0; x < dots.Width && x * kDotPixels < width; ++x) {
            const Rgb colour = exact ? dots.At(x, y) : NearestKeepingDark(dots.At(x, y));
            for (int py = y * kDotPixels; py < (y + 1) * kDotPixels; ++py) {
                uint8_t* out =
                    canvas.data() + (static_cast<size_t>(py) * width + x * kDotPixels) * 3;
                for (int px = 0; px < kDotPixels; ++px, out += 3) {
                    out[0] = colour.r;
                    out[1] = colour.g;
                    out[2] = colour.b;
                }
            }
        }
    }
    return canvas;
}

// Draws frames and pictures with the terminal's own symbols and colours, for terminals (tmux,
// a plain terminal over SSH) that show no pixels.
class TextPresenter : public Presenter {
  public:
    // driver: outlives the presenter.
    TextPresenter(TDriver& driver, PresenterOptions options)
        : driver_(driver), options_(std::move(options)) {
        chafa_set_n_threads(1);
    }

    void Show(const IndexedImage& frame) override { ShowScreen(frame, GraphicsText{}); }
    void Show(const IndexedImage& frame, const GraphicsText& text) override {
        ShowScreen(frame, text);
    }
    void Show(const RgbImage& frame) override { ShowScreen(frame, GraphicsText{}); }
    void Show(const RgbImage& frame, const GraphicsText& text) override { ShowScreen(frame, text); }
    void ShowBeside(const RgbImage& picture, const IndexedImage& /*screen*/,
                    const GraphicsText& text) override {
        const PictureWindow window = BeginShow();
        const CellRect facts = text.Bounds();
        const BesideLayout layout =
            PlaceBeside(window, {picture.Width, picture.Height}, {facts.Width(), facts.Height()});
        std::string bytes(kClearToBlack);
        if (layout.Picture.Fit.Size.Width > 0 && !picture.Pixels.empty())
            bytes += Symbols(picture, layout.Picture, CellRect{});
        bytes += EncodeTextCells(text, facts, layout.TextRow, layout.TextColumn, window.Columns,
                                 window.Rows, options_.Charset, options_.Colors);
        bytes += kResetAndHome;
        driver_.WriteRaw(bytes);
    }
    bool Stale() override { return driver_.Size() != shownIn_; }
    void Leave() override {
        driver_.WriteRaw(kClearToDefault);
        driver_.Invalidate();
    }

  private:
    PictureWindow BeginShow() {
        shownIn_ = driver_.Size();
        PictureWindow window = WindowOf(driver_, {1 << 14, 1 << 14});
        window.Cell = kCellPixels;
        return window;
    }

    // The frame's text as text cells, the picture in the cells left free.
    template <typename Image>
    void ShowScreen(const Image& frame, const GraphicsText& text) {
        const PictureWindow window = BeginShow();
        const PicturePlace place = PlaceScreen(window);
        const CellRect facts = IsTextGrid(frame) ? text.Bounds() : CellRect{};
        std::string bytes(kClearToBlack);
        if (facts.Empty()) {
            bytes += Symbols(frame, place, CellRect{});
        } else {
            const TextPlace at = TextOverPicture(facts, place.Fit.Size, kCellPixels);
            const CellRect block{at.Row, at.Column, at.Row + facts.Height(),
                                 at.Column + facts.Width()};
            bytes += Symbols(WithoutCells(frame, facts), place, block);
            bytes += EncodeTextCells(text, facts, place.Row + at.Row, place.Column + at.Column,
                                     window.Columns, window.Rows, options_.Charset, options_.Colors);
        }
        bytes += kResetAndHome;
        driver_.WriteRaw(bytes);
    }

    // The picture in symbols at place, leaving out the cells of skip (counted from its corner).
    template <typename Image>
    std::string Symbols(const Image& picture, PicturePlace place, CellRect skip) {
        const Size2 size = place.Fit.Size;
        const int columns = std::max(1, (size.Width + kCellPixels.Width - 1) / kCellPixels.Width);
        const int rows = std::max(1, (size.Height + kCellPixels.Height - 1) / kCellPixels.Height);
        const term::TColorMode mode = options_.Colors;
        const bool exact = mode == term::TColorMode::Direct || mode == term::TColorMode::Colors256;
        const std::vector<uint8_t> rgb = Canvas(picture, size, columns, rows, exact);

        ChafaPtr<ChafaSymbolMap> symbols(chafa_symbol_map_new());
        chafa_symbol_map_add_by_tags(
            symbols.get(),
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_QUAD |
                                         CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SPACE |
                                         CHAFA_SYMBOL_TAG_SOLID));
        ChafaPtr<ChafaCanvasConfig> config(chafa_canvas_config_new());
        chafa_canvas_config_set_geometry(config.get(), columns, rows);
        chafa_canvas_config_set_canvas_mode(config.get(), CanvasMode(mode));
        chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
        ChafaPtr<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
        chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb.data(),
                                     columns * kCanvasCell, rows * kCanvasCell,
                                     columns * kCanvasCell * 3);
        std::string out;
        for (int y = 0; y < rows; ++y) {
            bool placed = false;
            int lastForeground = -2, lastBackground = -2;
            for (int x = 0; x < columns; ++x) {
                if (y >= skip.Top && y < skip.Bottom && x >= skip.Left && x < skip.Right) {
                    placed = false;
                    continue;
                }
                if (!placed) {
                    out += CursorTo(place.Row + y, place.Column + x);
                    placed = true;
                    lastForeground = lastBackground = -2;
                }
                int foreground = 0, background = 0;
                chafa_canvas_get_raw_colors_at(canvas.get(), x, y, &foreground, &background);
                if (foreground != lastForeground || background != lastBackground) {
                    out += Sgr(foreground, background, mode);
                    lastForeground = foreground;
                    lastBackground = background;
                }
                char utf8[8];
                const int length =
                    g_unichar_to_utf8(chafa_canvas_get_char_at(canvas.get(), x, y), utf8);
                out.append(utf8, static_cast<size_t>(length));
            }
        }
        return out;
    }

    static ChafaCanvasMode CanvasMode(term::TColorMode mode) {
        switch (mode) {
            case term::TColorMode::Direct:
                return CHAFA_CANVAS_MODE_TRUECOLOR;
            case term::TColorMode::Colors256:
                return CHAFA_CANVAS_MODE_INDEXED_240;
            default:
                return CHAFA_CANVAS_MODE_INDEXED_16;
        }
    }

    // chafa's colours: RGB values (0xRRGGBB), the 240 above the sixteen, or the terminal's
    // sixteen in its own order. The two RGB colours go in sequences of their own: mlterm drops
    // one of more than ten parameters.
    static std::string Sgr(int foreground, int background, term::TColorMode mode) {
        if (mode == term::TColorMode::Direct) {
            auto rgb = [](int colour) {
                return std::to_string((colour >> 16) & 0xFF) + ';' +
                       std::to_string((colour >> 8) & 0xFF) + ';' + std::to_string(colour & 0xFF) +
                       'm';
            };
            return "\x1b[0;38;2;" + rgb(foreground) + "\x1b[48;2;" + rgb(background);
        }
        if (mode == term::TColorMode::Colors256) {
            foreground = std::clamp(foreground, 16, 255);
            background = std::clamp(background, 16, 255);
            return "\x1b[0;38;5;" + std::to_string(foreground) + ";48;5;" +
                   std::to_string(background) + 'm';
        }
        auto code = [](int colour, int base) {
            colour = std::clamp(colour, 0, 15);
            return (colour < 8 ? base : base + 60) + (colour & 7);
        };
        return "\x1b[0;" + std::to_string(code(foreground, 30)) + ';' +
               std::to_string(code(background, 40)) + 'm';
    }

    TDriver& driver_;
    PresenterOptions options_;
    TPoint shownIn_;
};

}  // namespace

std::unique_ptr<Presenter> MakeTextPresenter(TDriver& driver, PresenterOptions options) {
    return std::make_unique<TextPresenter>(driver, std::move(options));
}

}  // namespace vga
