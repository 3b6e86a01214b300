#include "platform/vga/presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/tv/driver.h"
#include "platform/vga/encoders.h"
#include "platform/vga/machine.h"

namespace vga {
namespace {

constexpr int kDetectionTimeoutMs = 500;
constexpr TPoint kFallbackCell{8, 16};
// xterm refuses sixel images beyond 1000 x 1000 unless told otherwise.
constexpr int kSixelLimit = 1000;

constexpr std::string_view kClearToBlack = "\x1b[0;40m\x1b[2J\x1b[H";
constexpr std::string_view kClearToDefault = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kResetAndHome = "\x1b[0m\x1b[H";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where a device attributes answer (ESC [ ? digits and semicolons c) starts, and its end.
struct Found {
    size_t begin = std::string_view::npos;
    size_t end = std::string_view::npos;
};

Found FindDeviceAttributes(std::string_view reply) {
    for (size_t at = reply.find("\x1b[?"); at != std::string_view::npos;
         at = reply.find("\x1b[?", at + 1)) {
        size_t i = at + 3;
        while (i < reply.size() &&
               (std::isdigit(static_cast<unsigned char>(reply[i])) || reply[i] == ';'))
            ++i;
        if (i < reply.size() && reply[i] == 'c')
            return {at, i + 1};
    }
    return {};
}

bool KittyOkBefore(std::string_view reply, size_t limit) {
    for (size_t at = reply.find("\x1b_G"); at != std::string_view::npos && at < limit;
         at = reply.find("\x1b_G", at + 1)) {
        const size_t end = reply.find("\x1b\\", at);
        const std::string_view body =
            reply.substr(at + 3, end == std::string_view::npos ? end : end - at - 3);
        if (body.find("i=31") != std::string_view::npos &&
            body.find(";OK") != std::string_view::npos)
            return true;
    }
    return false;
}

// The part of the window an image may cover: all but the last row, which would scroll.
Size2 ImageArea(TDriver& driver, int limit) {
    TPoint cell = driver.CellPixelSize();
    if (cell.x <= 0 || cell.y <= 0)
        cell = kFallbackCell;
    const TPoint size = driver.Size();
    const int width = std::max(1, size.x) * cell.x;
    const int height = std::max(1, size.y - 1) * cell.y;
    return FitFourThree(std::min(width, limit), std::min(height, limit));
}

IndexedImage Fit(const IndexedImage& frame, Size2 size) {
    if (size.Width == frame.Width && size.Height == frame.Height)
        return frame;
    return ScaleImage(frame, size.Width, size.Height);
}

RgbImage Fit(const RgbImage& frame, Size2 size) {
    if (size.Width == frame.Width && size.Height == frame.Height)
        return frame;
    return ScaleImage(frame, size.Width, size.Height);
}

// Shows the frame in the terminal window, scaled to its pixel size.
class TerminalPresenter : public Presenter {
  public:
    // driver: outlives the presenter.
    TerminalPresenter(TDriver& driver, int limit) : driver_(driver), limit_(limit) {}

    using Presenter::Show;

    void Show(const IndexedImage& frame) override {
        shownIn_ = driver_.Size();
        driver_.WriteRaw(Encode(Fit(frame, ImageArea(driver_, limit_))));
    }
    void Show(const RgbImage& frame) override {
        shownIn_ = driver_.Size();
        driver_.WriteRaw(EncodeRgb(Fit(frame, ImageArea(driver_, limit_))));
    }
    // Terminals may drop or move images when the window changes, so any change shows anew.
    // Asked at every idle call: the cell's pixel size may cost a query, so only on Show.
    bool Stale() override { return driver_.Size() != shownIn_; }
    void Leave() override {
        driver_.WriteRaw(LeaveBytes());
        driver_.Invalidate();
    }

  protected:
    virtual std::string Encode(const IndexedImage& image) = 0;
    virtual std::string EncodeRgb(const RgbImage& image) {
        return Encode(ToIndexed(image, StandardPalette()));
    }
    virtual std::string LeaveBytes() { return std::string(kClearToDefault); }

  private:
    TDriver& driver_;
    int limit_;
    TPoint shownIn_;
};

class SixelPresenter : public TerminalPresenter {
  public:
    explicit SixelPresenter(TDriver& driver) : TerminalPresenter(driver, kSixelLimit) {}

  protected:
    std::string Encode(const IndexedImage& image) override {
        std::string bytes(kClearToBlack);
        bytes += EncodeSixel(image);
        bytes += kResetAndHome;
        return bytes;
    }
    std::string EncodeRgb(const RgbImage& image) override {
        std::string bytes(kClearToBlack);
        bytes += EncodeSixel(image);
        bytes += kResetAndHome;
        return bytes;
    }
};

class KittyPresenter : public TerminalPresenter {
  public:
    explicit KittyPresenter(TDriver& driver) : TerminalPresenter(driver, 1 << 14) {}

  protected:
    std::string Encode(const IndexedImage& image) override {
        std::string bytes(kKittyDelete);
        bytes += kClearToBlack;
        bytes += EncodeKitty(EncodePng(image, true));
        bytes += kResetAndHome;
        return bytes;
    }
    std::string EncodeRgb(const RgbImage& image) override {
        std::string bytes(kKittyDelete);
        bytes += kClearToBlack;
        bytes += EncodeKitty(EncodePng(image, true));
        bytes += kResetAndHome;
        return bytes;
    }
    std::string LeaveBytes() override {
        std::string bytes(kKittyDelete);
        bytes += kClearToDefault;
        return bytes;
    }
};

// Each shown screen becomes the next free screen-NNNN.png of the directory.
class PngDirPresenter : public Presenter {
  public:
    explicit PngDirPresenter(std::filesystem::path directory) : directory_(std::move(directory)) {}

    void Show(const IndexedImage& frame) override { Write(EncodePng(frame)); }
    void Show(const RgbImage& frame) override { Write(EncodePng(frame)); }

  private:
    void Write(const std::string& png) {
        if (png.empty())
            return;
        std::error_code error;
        std::filesystem::path target;
        do {
            char name[32];
            std::snprintf(name, sizeof name, "screen-%04d.png", ++number_);
            target = directory_ / name;
        } while (std::filesystem::exists(target, error));
        std::filesystem::path temporary = target;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(png.data(), static_cast<std::streamsize>(png.size()));
            out.flush();
            if (!out) {
                out.close();
                std::filesystem::remove(temporary, error);
                return;
            }
        }
        std::filesystem::rename(temporary, target, error);
        if (error)
            std::filesystem::remove(temporary, error);
    }

    std::filesystem::path directory_;
    int number_ = 0;
};

}  // namespace

void Presenter::Show(const RgbImage& frame) {
    Show(ToIndexed(frame, StandardPalette()));
}

std::optional<GraphicsSetting> ParseGraphicsSetting(std::string_view value) {
    if (value.empty() || EqualsIgnoringCase(value, "auto"))
        return GraphicsSetting{GraphicsKind::Auto, {}};
    if (EqualsIgnoringCase(value, "sixel"))
        return GraphicsSetting{GraphicsKind::Sixel, {}};
    if (EqualsIgnoringCase(value, "kitty"))
        return GraphicsSetting{GraphicsKind::Kitty, {}};
    if (EqualsIgnoringCase(value, "none"))
        return GraphicsSetting{GraphicsKind::None, {}};
    if (value.size() > 4 && EqualsIgnoringCase(value.substr(0, 4), "png:"))
        return GraphicsSetting{GraphicsKind::PngDir, std::string(value.substr(4))};
    return std::nullopt;
}

std::string_view DetectionRequest() noexcept {
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
}

bool DetectionReplyComplete(std::string_view reply) noexcept {
    return FindDeviceAttributes(reply).begin != std::string_view::npos;
}

GraphicsKind KindFromReply(std::string_view reply) noexcept {
    const Found attributes = FindDeviceAttributes(reply);
    if (KittyOkBefore(reply, attributes.begin))
        return GraphicsKind::Kitty;
    if (attributes.begin == std::string_view::npos)
        return GraphicsKind::None;
    std::string_view params =
        reply.substr(attributes.begin + 3, attributes.end - attributes.begin - 4);
    while (!params.empty()) {
        const size_t semicolon = params.find(';');
        if (params.substr(0, semicolon) == "4")
            return GraphicsKind::Sixel;
        if (semicolon == std::string_view::npos)
            break;
        params.remove_prefix(semicolon + 1);
    }
    return GraphicsKind::None;
}

std::unique_ptr<Presenter> MakeSixelPresenter(TDriver& driver) {
    return std::make_unique<SixelPresenter>(driver);
}

std::unique_ptr<Presenter> MakeKittyPresenter(TDriver& driver) {
    return std::make_unique<KittyPresenter>(driver);
}

std::unique_ptr<Presenter> MakePngDirPresenter(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory, error) || ::access(directory.c_str(), W_OK) != 0)
        return nullptr;
    return std::make_unique<PngDirPresenter>(directory);
}

std::unique_ptr<Presenter> ChoosePresenter(TDriver& driver, const GraphicsSetting& setting,
                                           bool knownWithout) {
    GraphicsKind kind = setting.Kind;
    if (kind == GraphicsKind::Auto && knownWithout) {
        kind = GraphicsKind::None;
    } else if (kind == GraphicsKind::Auto) {
        kind = KindFromReply(
            driver.Query(DetectionRequest(), DetectionReplyComplete, kDetectionTimeoutMs));
        // A terminal that does not know the graphics query may have shown some of it.
        driver.Invalidate();
    }
    switch (kind) {
        case GraphicsKind::Sixel:
            return MakeSixelPresenter(driver);
        case GraphicsKind::Kitty:
            return MakeKittyPresenter(driver);
        case GraphicsKind::PngDir:
            return MakePngDirPresenter(setting.Directory);
        default:
            return nullptr;
    }
}

std::unique_ptr<Presenter> ChoosePresenterFromEnvironment(TDriver& driver) {
    const char* value = std::getenv("VESK_GRAPHICS");
    // A value it does not know is taken as auto rather than switching graphics off unasked.
    const GraphicsSetting setting =
        ParseGraphicsSetting(value ? value : "").value_or(GraphicsSetting{});
    const char* tmux = std::getenv("TMUX");
    const char* term = std::getenv("TERM");
    const bool knownWithout = (tmux != nullptr && *tmux != '\0') ||
                              (term != nullptr && std::string_view(term) == "linux");
    return ChoosePresenter(driver, setting, knownWithout);
}

std::function<std::unique_ptr<Presenter>()> EnvironmentPresenterFactory(TDriver& driver) {
    return [&driver] { return ChoosePresenterFromEnvironment(driver); };
}

}  // namespace vga
