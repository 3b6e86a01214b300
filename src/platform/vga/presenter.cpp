/*
 * Gives presenters their fallback behaviour, reads the graphics setting, and implements the
 * presenter that saves screens as PNG files. The fallbacks form a chain: a call with text drops
 * the text, and a full-colour frame is reduced to the standard palette, so a subclass need only
 * supply the indexed Show. The PNG presenter overrides both plain Show calls, which keeps full
 * colour, and leaves the outcome of the last write for Notice.
 */
#include "platform/vga/presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/vga/encoders.h"
#include "platform/vga/layout.h"

namespace vga {
namespace {

// The size test comes first because std::equal reads as many characters from b as a has. The casts
// matter too: tolower is undefined for a negative char.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Each shown screen becomes the next free screen-NNNN.png of the directory.
class PngDirPresenter : public Presenter {
  public:
    explicit PngDirPresenter(std::filesystem::path directory) : directory_(std::move(directory)) {}

    void Show(const IndexedImage& frame) override { Write(EncodePng(frame)); }
    void Show(const RgbImage& frame) override { Write(EncodePng(frame)); }
    std::string Notice() override { return notice_; }

  private:
    void Write(const std::string& png) {
        // Set to the failure text up front, so that each early return below leaves it standing;
        // only a completed rename replaces it.
        notice_ = "Cannot write the picture to " + directory_.string() + " - press a key";
        if (png.empty())
            return;
        std::error_code error;
        std::filesystem::path target;
        // number_ carries on between calls, and names already taken are skipped: with 0001 and
        // 0002 present, the first picture becomes screen-0003.png. An error from exists counts as
        // not found and ends the search.
        do {
            char name[32];
            std::snprintf(name, sizeof name, "screen-%04d.png", ++number_);
            target = directory_ / name;
        } while (std::filesystem::exists(target, error));
        // Written beside the target and then renamed, so a half-written picture never bears the
        // final name.
        std::filesystem::path temporary = target;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(png.data(), static_cast<std::streamsize>(png.size()));
            // Flushed before the test, so that a failure to write buffered bytes shows in the
            // stream's state.
            out.flush();
            if (!out) {
                out.close();
                std::filesystem::remove(temporary, error);
                return;
            }
        }
        std::filesystem::rename(temporary, target, error);
        if (error) {
            std::filesystem::remove(temporary, error);
            return;
        }
        notice_ = "Picture written to " + target.string() + " - press a key to return";
    }

    std::filesystem::path directory_;
    std::string notice_;
    int number_ = 0;
};

}  // namespace

void Presenter::Show(const RgbImage& frame) {
    Show(ToIndexed(frame, StandardPalette()));
}

void Presenter::Show(const IndexedImage& frame, const GraphicsText& /*text*/) {
    Show(frame);
}

void Presenter::Show(const RgbImage& frame, const GraphicsText& /*text*/) {
    Show(frame);
}

void Presenter::ShowBeside(const RgbImage& picture, const IndexedImage& screen,
                           const GraphicsText& text) {
    Show(ComposeBeside(picture, screen, text));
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
    if (EqualsIgnoringCase(value, "text"))
        return GraphicsSetting{GraphicsKind::Text, {}};
    // A bare "png:" names no directory and falls through to nullopt. Only the prefix ignores case:
    // "PNG:/tmp/Out" gives "/tmp/Out".
    if (value.size() > 4 && EqualsIgnoringCase(value.substr(0, 4), "png:"))
        return GraphicsSetting{GraphicsKind::PngDir, std::string(value.substr(4))};
    return std::nullopt;
}

std::unique_ptr<Presenter> MakePngDirPresenter(const std::string& directory) {
    std::error_code error;
    // The error is not looked at here; the checks that follow decide, whether the directory is new
    // or was there before.
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory, error) || ::access(directory.c_str(), W_OK) != 0)
        return nullptr;
    return std::make_unique<PngDirPresenter>(directory);
}

}  // namespace vga
