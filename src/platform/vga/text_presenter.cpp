#include <chafa.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/tv/driver.h"
#include "platform/vga/encoders.h"
#include "platform/vga/graphics_text.h"
#include "platform/vga/presenter.h"

namespace vga {
namespace {

constexpr std::string_view kClearToBlack = "\x1b[0;40m\x1b[2J\x1b[H";
constexpr std::string_view kClearToDefault = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kResetAndHome = "\x1b[0m\x1b[H";
// The pixels chafa weighs in each cell.
constexpr int kCellPixels = 8;
// Quadrant symbols split a cell in two by two.
constexpr int kCellDots = 2;

struct Grid {
    int Columns = 1;
    int Rows = 1;
};

// The most cells a 4:3 picture takes above the last row, cells being twice as tall as wide.
Grid PictureGrid(TPoint window) {
    Grid grid;
    grid.Rows = std::max(1, window.y - 1);
    grid.Columns = grid.Rows * 8 / 3;
    if (grid.Columns > window.x) {
        grid.Columns = std::max(1, window.x);
        grid.Rows = std::max(1, grid.Columns * 3 / 8);
    }
    return grid;
}

struct ChafaDeleter {
    void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
    void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
template <typename T>
using ChafaPtr = std::unique_ptr<T, ChafaDeleter>;

void AppendSgr(std::string& out, int foreground, int background) {
    // chafa's 16 colours are the terminal's, in its own order.
    auto code = [](int colour, int base) {
        colour = std::clamp(colour, 0, 15);
        return (colour < 8 ? base : base + 60) + (colour & 7);
    };
    out += "\x1b[0;" + std::to_string(code(foreground, 30)) + ';' +
           std::to_string(code(background, 40)) + 'm';
}

// rgb: width x height pixels, three bytes each; drawn into the grid at the top-left corner.
std::string EncodeSymbols(const uint8_t* rgb, int width, int height, Grid grid) {
    ChafaPtr<ChafaSymbolMap> symbols(chafa_symbol_map_new());
    chafa_symbol_map_add_by_tags(
        symbols.get(), static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_QUAD |
                                                    CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SPACE |
                                                    CHAFA_SYMBOL_TAG_SOLID));
    ChafaPtr<ChafaCanvasConfig> config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), grid.Columns, grid.Rows);
    chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_INDEXED_16);
    chafa_canvas_config_set_symbol_map(config.get(), symbols.get());
    ChafaPtr<ChafaCanvas> canvas(chafa_canvas_new(config.get()));
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, rgb, width, height, width * 3);
    std::string out;
    for (int y = 0; y < grid.Rows; ++y) {
        out += "\x1b[" + std::to_string(y + 1) + ";1H";
        int lastForeground = -2, lastBackground = -2;
        for (int x = 0; x < grid.Columns; ++x) {
            int foreground = 0, background = 0;
            chafa_canvas_get_raw_colors_at(canvas.get(), x, y, &foreground, &background);
            foreground = std::max(foreground, 0);
            background = std::max(background, 0);
            if (foreground != lastForeground || background != lastBackground) {
                AppendSgr(out, foreground, background);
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

std::vector<uint8_t> PackRgb(const RgbImage& image) {
    // chafa reads three bytes a pixel; Rgb may be padded.
    std::vector<uint8_t> bytes;
    bytes.reserve(image.Pixels.size() * 3);
    for (const Rgb& p : image.Pixels) {
        bytes.push_back(p.r);
        bytes.push_back(p.g);
        bytes.push_back(p.b);
    }
    return bytes;
}

// Draws frames with the terminal's own symbols and colours, for terminals (tmux, a plain
// terminal over SSH) that show no pixels.
class TextPresenter : public Presenter {
  public:
    // driver: outlives the presenter.
    explicit TextPresenter(TDriver& driver) : driver_(driver) { chafa_set_n_threads(1); }

    void Show(const IndexedImage& frame) override { Show(frame, GraphicsText{}); }
    void Show(const IndexedImage& frame, const GraphicsText& text) override {
        shownIn_ = driver_.Size();
        const Grid grid = PictureGrid(shownIn_);
        const CellRect facts = IsTextGrid(frame) ? text.Bounds() : CellRect{};
        // Scaled here to a dot for each quadrant, where thin lines keep their colour, then blown
        // up to chafa's cell size: chafa finds each cell's quadrants exactly, averaging nothing.
        const IndexedImage dots = ScaleImage(facts.Empty() ? frame : WithoutText(frame, text),
                                             grid.Columns * kCellDots, grid.Rows * kCellDots);
        const IndexedImage scaled =
            ScaleImage(dots, grid.Columns * kCellPixels, grid.Rows * kCellPixels);
        const std::vector<uint8_t> rgb = PackRgb(ToRgb(scaled));
        std::string bytes(kClearToBlack);
        bytes += EncodeSymbols(rgb.data(), scaled.Width, scaled.Height, grid);
        if (!facts.Empty()) {
            const TextPlace place = PlaceText(facts, grid.Columns, shownIn_.y - 1);
            bytes +=
                EncodeTextCells(text, facts, place.Row, place.Column, shownIn_.x, shownIn_.y - 1);
        }
        bytes += kResetAndHome;
        driver_.WriteRaw(bytes);
    }
    // The canvas has the 16 colours alone: the nearest of them first loses nothing, and keeps
    // thin lines from fading into their background.
    void Show(const RgbImage& frame) override { Show(ToIndexed(frame, StandardPalette())); }
    void Show(const RgbImage& frame, const GraphicsText& text) override {
        Show(ToIndexed(frame, StandardPalette()), text);
    }
    bool Stale() override { return driver_.Size() != shownIn_; }
    void Leave() override {
        driver_.WriteRaw(kClearToDefault);
        driver_.Invalidate();
    }

  private:
    TDriver& driver_;
    TPoint shownIn_;
};

}  // namespace

std::unique_ptr<Presenter> MakeTextPresenter(TDriver& driver) {
    return std::make_unique<TextPresenter>(driver);
}

}  // namespace vga
