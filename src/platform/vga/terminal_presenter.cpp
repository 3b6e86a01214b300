// The presenters that draw pixels in the terminal window: sixel and kitty graphics, straight or
// passed through tmux to the terminal outside it.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/tv/driver.h"
#include "platform/vga/encoders.h"
#include "platform/vga/layout.h"
#include "platform/vga/presenter.h"
#include "platform/vga/terminal_screen.h"
#include "platform/vga/tmux.h"
#include "text/utf8.h"

namespace vga {
namespace {

constexpr Size2 kKittyLimit{1 << 14, 1 << 14};
// How often tmux is asked whether the pane was moved or came back into sight.
constexpr uint64_t kPaneCheckMs = 500;

// Each escape sequence of bytes (up to its string terminator, ESC \) wrapped on its own:
// tmux passes a wrapping on as one piece.
std::string WrapEachForTmux(std::string_view bytes) {
    std::string out;
    while (!bytes.empty()) {
        size_t end = bytes.find("\x1b\\");
        end = end == std::string_view::npos ? bytes.size() : end + 2;
        out += WrapForTmux(bytes.substr(0, end));
        bytes.remove_prefix(end);
    }
    return out;
}

// Shows frames and pictures in the terminal window at its pixel size.
class TerminalPresenter : public Presenter {
  public:
    // driver: outlives the presenter.
    TerminalPresenter(TDriver& driver, Size2 limit, PresenterOptions options)
        : driver_(driver), limit_(limit), options_(std::move(options)) {}

    using Presenter::Show;

    void Show(const IndexedImage& frame) override { ShowScreen(frame, GraphicsText{}); }
    void Show(const RgbImage& frame) override { ShowScreen(frame, GraphicsText{}); }
    void Show(const IndexedImage& frame, const GraphicsText& text) override {
        ShowScreen(frame, text);
    }
    void Show(const RgbImage& frame, const GraphicsText& text) override { ShowScreen(frame, text); }

    // The facts as the terminal's text beside the picture: its font is sharp at every size.
    void ShowBeside(const RgbImage& picture, const IndexedImage& /*screen*/,
                    const GraphicsText& text) override {
        const PictureWindow window = BeginShow();
        const CellRect facts = text.Bounds();
        const BesideLayout layout =
            PlaceBeside(window, {picture.Width, picture.Height}, {facts.Width(), facts.Height()});
        std::string bytes;
        if (layout.Picture.Fit.Size.Width > 0 && !picture.Pixels.empty())
            bytes = Placed(Fit(picture, layout.Picture.Fit.Size), layout.Picture, {}, window);
        Send(bytes, EncodeTextCells(text, facts, layout.TextRow, layout.TextColumn, window.Columns,
                                    window.Rows, options_.Charset, options_.Colors));
    }

    // Terminals may drop or move images when the window changes, so any change shows anew;
    // the driver counts a new size of the cell's pixels as a change too. Through tmux, so does
    // the pane coming back into sight or moving: tmux has drawn it without the picture.
    bool Stale() override {
        if (driver_.Size() != shownIn_ || driver_.ScreenChanges() != shownChanges_)
            return true;
        return options_.ThroughTmux && !options_.Placeholders && PaneCameBack();
    }
    void Leave() override {
        std::string bytes = Outside(Forget());
        bytes += kClearToDefault;
        driver_.WriteRaw(bytes);
        driver_.Invalidate();
    }

  protected:
    // The image's sequence, shown at the cursor.
    virtual std::string Encode(const IndexedImage& image) = 0;
    virtual std::string Encode(const RgbImage& image) = 0;
    // What removes the pictures shown before, for the terminal outside tmux where it is in it.
    virtual std::string Forget() { return {}; }
    // The bytes that show image with its top-left corner in place's cell. hole: the cells,
    // counted from that corner, that the terminal's text takes over the picture (black there).
    virtual std::string Placed(const IndexedImage& image, PicturePlace place, CellRect /*hole*/,
                               const PictureWindow& /*window*/) {
        return AtCell(Encode(image), place.Row, place.Column);
    }
    virtual std::string Placed(const RgbImage& image, PicturePlace place, CellRect /*hole*/,
                               const PictureWindow& /*window*/) {
        return AtCell(Encode(image), place.Row, place.Column);
    }
    // The window for pictures; kitty's placeholders take fewer cells than a window may have.
    virtual Size2 Limit(Size2 /*cell*/) { return limit_; }

    const PresenterOptions& Options() const noexcept { return options_; }
    // A picture's sequence preceded by the move to its cell: in the outer terminal's window
    // where it goes through tmux, which does not move that cursor for it. There each piece of
    // the sequence gets the move: tmux puts the cursor back between two pieces, and kitty
    // places a picture where the cursor is when its last piece comes.
    std::string AtCell(std::string_view encoded, int row, int column) const {
        const std::string move = CursorTo(row + pane_.Top, column + pane_.Left);
        if (!options_.ThroughTmux)
            return move + std::string(encoded);
        std::string bytes;
        while (!encoded.empty()) {
            size_t end = encoded.find("\x1b\\");
            end = end == std::string_view::npos ? encoded.size() : end + 2;
            bytes += WrapForTmux(move + std::string(encoded.substr(0, end)));
            encoded.remove_prefix(end);
        }
        return bytes;
    }
    // Bytes for the terminal outside tmux, passed through where VESK runs inside it.
    std::string Outside(std::string_view bytes) const {
        return options_.ThroughTmux ? WrapEachForTmux(bytes) : std::string(bytes);
    }

  private:
    // The frame at a whole enlargement where the window takes it, its text in its pixels, the
    // PC's font; shrunk, its text as the terminal's own, over black where the picture has it.
    template <typename Image>
    void ShowScreen(const Image& frame, const GraphicsText& text) {
        const PictureWindow window = BeginShow();
        const PicturePlace place = PlaceScreen(window);
        const CellRect facts = text.Bounds();
        if (place.Fit.Factor > 0 || facts.Empty() || !IsTextGrid(frame)) {
            Send(Placed(Fit(frame, place.Fit.Size), place, {}, window), {});
            return;
        }
        Image image = Fit(WithoutCells(frame, facts), place.Fit.Size);
        const TextPlace at = TextOverPicture(facts, place.Fit.Size, window.Cell);
        PaintBlock(image, at, {facts.Width(), facts.Height()}, window.Cell,
                   typename decltype(image.Pixels)::value_type{});
        const CellRect hole{at.Row, at.Column, at.Row + facts.Height(), at.Column + facts.Width()};
        Send(Placed(image, place, hole, window),
             EncodeTextCells(text, facts, place.Row + at.Row, place.Column + at.Column,
                             window.Columns, window.Rows, options_.Charset, options_.Colors));
    }

    PictureWindow BeginShow() {
        shownIn_ = driver_.Size();
        shownChanges_ = driver_.ScreenChanges();
        if (options_.ThroughTmux && !options_.Placeholders) {
            pane_ = AskPane().value_or(TmuxPane{});
            nextPaneCheck_ = driver_.Milliseconds() + kPaneCheckMs;
        }
        PictureWindow window = WindowOf(driver_, limit_);
        window.Limit = Limit(window.Cell);
        return window;
    }

    void Send(const std::string& picture, const std::string& text) {
        std::string bytes = Outside(Forget());
        bytes += kClearToBlack;
        bytes += picture;
        bytes += text;
        bytes += kResetAndHome;
        driver_.WriteRaw(bytes);
    }

    std::optional<TmuxPane> AskPane() const {
        return options_.Pane ? options_.Pane() : AskTmuxPane();
    }

    bool PaneCameBack() {
        const uint64_t now = driver_.Milliseconds();
        if (now < nextPaneCheck_)
            return false;
        nextPaneCheck_ = now + kPaneCheckMs;
        const std::optional<TmuxPane> pane = AskPane();
        if (!pane)
            return false;
        const bool back =
            pane->Visible && (!pane_.Visible || pane->Top != pane_.Top || pane->Left != pane_.Left);
        pane_ = *pane;
        return back;
    }

    TDriver& driver_;
    Size2 limit_;
    PresenterOptions options_;
    TPoint shownIn_;
    unsigned shownChanges_ = 0;
    TmuxPane pane_;
    uint64_t nextPaneCheck_ = 0;
};

class SixelPresenter : public TerminalPresenter {
  public:
    using TerminalPresenter::TerminalPresenter;

  protected:
    // Text written over a sixel picture replaces its cells.
    std::string Encode(const IndexedImage& image) override { return EncodeSixel(image); }
    std::string Encode(const RgbImage& image) override { return EncodeSixel(image); }
};

// kitty's row and column numbers for Unicode placeholders: combining marks, the first hundred
// of its protocol's table.
constexpr std::array<char16_t, 100> kPlaceholderMarks = {
    0x0305, 0x030D, 0x030E, 0x0310, 0x0312, 0x033D, 0x033E, 0x033F, 0x0346, 0x034A, 0x034B, 0x034C,
    0x0350, 0x0351, 0x0352, 0x0357, 0x035B, 0x0363, 0x0364, 0x0365, 0x0366, 0x0367, 0x0368, 0x0369,
    0x036A, 0x036B, 0x036C, 0x036D, 0x036E, 0x036F, 0x0483, 0x0484, 0x0485, 0x0486, 0x0487, 0x0592,
    0x0593, 0x0594, 0x0595, 0x0597, 0x0598, 0x0599, 0x059C, 0x059D, 0x059E, 0x059F, 0x05A0, 0x05A1,
    0x05A8, 0x05A9, 0x05AB, 0x05AC, 0x05AF, 0x05C4, 0x0610, 0x0611, 0x0612, 0x0613, 0x0614, 0x0615,
    0x0616, 0x0617, 0x0657, 0x0658, 0x0659, 0x065A, 0x065B, 0x065D, 0x065E, 0x06D6, 0x06D7, 0x06D8,
    0x06D9, 0x06DA, 0x06DB, 0x06DC, 0x06DF, 0x06E0, 0x06E1, 0x06E2, 0x06E4, 0x06E7, 0x06E8, 0x06EB,
    0x06EC, 0x0730, 0x0732, 0x0733, 0x0735, 0x0736, 0x073A, 0x073D, 0x073F, 0x0740, 0x0741, 0x0743,
    0x0745, 0x0747, 0x0749, 0x074A,
};
constexpr std::string_view kPlaceholder = "\xF4\x8E\xBB\xAE";  // U+10EEEE

// The part of image of that size from (left, top).
template <typename Image>
Image Crop(const Image& image, int left, int top, int width, int height) {
    Image part = image;
    part.Width = width;
    part.Height = height;
    part.Pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(image.Pixels.begin() + static_cast<ptrdiff_t>(top + y) * image.Width + left,
                    width, part.Pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    return part;
}

// The image's size rounded up to whole cells, the rest black.
template <typename Image>
Image PaddedToCells(const Image& image, Size2 cell) {
    const int width = (image.Width + cell.Width - 1) / cell.Width * cell.Width;
    const int height = (image.Height + cell.Height - 1) / cell.Height * cell.Height;
    if (width == image.Width && height == image.Height)
        return image;
    Image padded = image;
    padded.Width = width;
    padded.Height = height;
    padded.Pixels.assign(static_cast<size_t>(width) * height, {});
    for (int y = 0; y < image.Height; ++y)
        std::copy_n(image.Pixels.begin() + static_cast<ptrdiff_t>(y) * image.Width, image.Width,
                    padded.Pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    return padded;
}

class KittyPresenter : public TerminalPresenter {
  public:
    KittyPresenter(TDriver& driver, PresenterOptions options)
        : TerminalPresenter(driver, kKittyLimit, std::move(options)),
          // Its own number, so that VESK in another pane of the same kitty window keeps its own.
          id_(1 + static_cast<int>(::getpid() % 254)) {}

  protected:
    std::string Encode(const IndexedImage& image) override {
        return EncodeKitty(EncodePng(image, true));
    }
    std::string Encode(const RgbImage& image) override {
        return EncodeKitty(EncodePng(image, true));
    }
    std::string Forget() override {
        if (!Options().Placeholders)
            return std::string(kKittyDelete);
        return "\x1b_Ga=d,d=I,i=" + std::to_string(id_) + ",q=2\x1b\\";
    }
    std::string Placed(const IndexedImage& image, PicturePlace place, CellRect hole,
                       const PictureWindow& window) override {
        return PlacedAny(image, place, hole, window);
    }
    std::string Placed(const RgbImage& image, PicturePlace place, CellRect hole,
                       const PictureWindow& window) override {
        return PlacedAny(image, place, hole, window);
    }
    // Placeholder cells can number no more rows and columns than there are marks.
    Size2 Limit(Size2 cell) override {
        if (!Options().Placeholders)
            return kKittyLimit;
        const int cells = static_cast<int>(kPlaceholderMarks.size());
        return {cells * cell.Width, cells * cell.Height};
    }

  private:
    // kitty draws its pictures over the text: where text goes over the picture, the picture
    // is sent as the pieces around it. (Drawn beneath the text instead, z=-1, kitty 0.26 left
    // the screen around such a picture as it was before.)
    template <typename Image>
    std::string PlacedAny(const Image& image, PicturePlace place, CellRect hole,
                          const PictureWindow& window) {
        if (Options().Placeholders)
            return AsPlaceholders(EncodePng(PaddedToCells(image, window.Cell), true), image, place,
                                  window);
        if (hole.Empty())
            return AtCell(Encode(image), place.Row, place.Column);
        const Size2 cell = window.Cell;
        const int columns = (image.Width + cell.Width - 1) / cell.Width;
        const int rows = (image.Height + cell.Height - 1) / cell.Height;
        const CellRect pieces[] = {
            {0, 0, hole.Top, columns},
            {hole.Bottom, 0, rows, columns},
            {hole.Top, 0, hole.Bottom, hole.Left},
            {hole.Top, hole.Right, hole.Bottom, columns},
        };
        std::string bytes;
        for (const CellRect& piece : pieces) {
            const int left = std::clamp(piece.Left, 0, columns) * cell.Width;
            const int top = std::clamp(piece.Top, 0, rows) * cell.Height;
            const int right =
                std::min(std::clamp(piece.Right, 0, columns) * cell.Width, image.Width);
            const int bottom =
                std::min(std::clamp(piece.Bottom, 0, rows) * cell.Height, image.Height);
            if (right <= left || bottom <= top)
                continue;
            bytes += AtCell(Encode(Crop(image, left, top, right - left, bottom - top)),
                            place.Row + top / cell.Height, place.Column + left / cell.Width);
        }
        return bytes;
    }

    // The picture sent through tmux with a virtual placement, shown by cells of placeholders
    // that tmux keeps like any text: their foreground colour names the picture, their marks
    // its row and column.
    template <typename Image>
    std::string AsPlaceholders(const std::string& png, const Image& image, PicturePlace place,
                               const PictureWindow& window) {
        const int columns = (image.Width + window.Cell.Width - 1) / window.Cell.Width;
        const int rows = (image.Height + window.Cell.Height - 1) / window.Cell.Height;
        std::string bytes = Outside(EncodeKitty(png, "U=1,i=" + std::to_string(id_) +
                                                         ",c=" + std::to_string(columns) +
                                                         ",r=" + std::to_string(rows)));
        for (int row = 0; row < rows; ++row) {
            bytes += CursorTo(place.Row + row, place.Column);
            bytes += "\x1b[38;5;" + std::to_string(id_) + 'm';
            for (int column = 0; column < columns; ++column) {
                bytes += kPlaceholder;
                AppendUtf8(bytes, kPlaceholderMarks[static_cast<size_t>(row)]);
                AppendUtf8(bytes, kPlaceholderMarks[static_cast<size_t>(column)]);
            }
            bytes += "\x1b[39m";
        }
        return bytes;
    }

    int id_;
};

}  // namespace

std::unique_ptr<Presenter> MakeSixelPresenter(TDriver& driver, std::optional<Size2> limit,
                                              PresenterOptions options) {
    return std::make_unique<SixelPresenter>(driver, limit.value_or(kDefaultSixelLimit),
                                            std::move(options));
}

std::unique_ptr<Presenter> MakeKittyPresenter(TDriver& driver, PresenterOptions options) {
    return std::make_unique<KittyPresenter>(driver, std::move(options));
}

}  // namespace vga
