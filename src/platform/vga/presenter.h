#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vga/encoders.h"
#include "platform/vga/graphics_text.h"
#include "platform/vga/image.h"

class TDriver;

namespace vga {

// Shows the adapter's graphics screen somewhere the user can see it.
class Presenter {
  public:
    virtual ~Presenter() = default;
    // Shows frame (640 x 480), replacing what an earlier call showed.
    virtual void Show(const IndexedImage& frame) = 0;
    // Shows a full-colour frame (640 x 480); one that cannot show more than the 16 colours
    // shows each pixel in the nearest of them.
    virtual void Show(const RgbImage& frame);
    // Shows frame with the text painted on it; one that shows the text as text (to keep it
    // readable where the picture shrinks) overrides this, the others show the pixels alone.
    virtual void Show(const IndexedImage& frame, const GraphicsText& text);
    virtual void Show(const RgbImage& frame, const GraphicsText& text);
    // Whether what was shown needs showing again (the window changed size, say).
    virtual bool Stale() { return false; }
    // The graphics screen has gone: the text screen must come back whole.
    virtual void Leave() {}
    // Where the last frame went when not onto the screen, for the user to read meanwhile on
    // the text screen (which stays in sight); empty when the frame is on the screen itself.
    virtual std::string Notice() { return {}; }
};

enum class GraphicsKind { Auto, Sixel, Kitty, None, PngDir, Text };

struct GraphicsSetting {
    GraphicsKind Kind = GraphicsKind::Auto;
    std::string Directory;  // for PngDir
};

// The value of VESK_GRAPHICS; empty means auto; nullopt for a value it does not know.
std::optional<GraphicsSetting> ParseGraphicsSetting(std::string_view value);

// The request auto detection sends (graphics kind and sixel limit) and the reply it waits for.
std::string DetectionRequest();
// What is asked when sixel is set outright: its limit alone.
std::string SixelLimitRequest();
bool DetectionReplyComplete(std::string_view reply) noexcept;
// Kitty when a kitty graphics OK comes before the device attributes; sixel when those hold 4.
GraphicsKind KindFromReply(std::string_view reply) noexcept;
// The largest sixel image the terminal takes (XTSMGRAPHICS: ESC [ ? 2 ; 0 ; W ; H S);
// nullopt when the reply holds none.
std::optional<Size2> SixelLimitFromReply(std::string_view reply) noexcept;

// driver: must outlive the presenter.
// limit: the largest image the terminal takes; unknown means xterm's default.
std::unique_ptr<Presenter> MakeSixelPresenter(TDriver& driver,
                                              std::optional<Size2> limit = std::nullopt);
std::unique_ptr<Presenter> MakeKittyPresenter(TDriver& driver);
// Symbols in the terminal's 16 colours, the text as text.
std::unique_ptr<Presenter> MakeTextPresenter(TDriver& driver);
// nullptr when the directory cannot be made.
std::unique_ptr<Presenter> MakePngDirPresenter(const std::string& directory);

// Sends the questions whose answers the setting's presenter needs (for auto: which graphics
// the terminal has), so that they are answered by the first picture; sends none where no
// answer is needed. knownWithout: the terminal is known to show no graphics (tmux passes none
// through; the Linux console has none and would print the query), so auto means none without
// asking.
void StartDetection(TDriver& driver, const GraphicsSetting& setting, bool knownWithout);
// The presenter the setting asks for, from the answers to StartDetection's questions (waiting
// only for what is left of their time); nullptr for none.
std::unique_ptr<Presenter> PresenterFromAnswers(TDriver& driver, const GraphicsSetting& setting,
                                                bool knownWithout);
// Both at once: asks and chooses.
std::unique_ptr<Presenter> ChoosePresenter(TDriver& driver, const GraphicsSetting& setting,
                                           bool knownWithout);
// From the environment (VESK_GRAPHICS, TMUX, TERM).
std::unique_ptr<Presenter> ChoosePresenterFromEnvironment(TDriver& driver);
// For a Machine, made at start-up: asks the terminal at once (StartDetection) and chooses from
// the environment and the answers when a graphics screen is first asked for, once.
// driver: outlives the machine.
std::function<std::unique_ptr<Presenter>()> EnvironmentPresenterFactory(TDriver& driver);

}  // namespace vga
