#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/color_choice.h"
#include "platform/vga/encoders.h"
#include "platform/vga/graphics_text.h"
#include "platform/vga/image.h"
#include "platform/vga/tmux.h"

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
    // Shows picture (any size) with the text of the graphics screen beside or below it, never
    // under it: a drawing's preview and its facts. screen: the graphics screen, 640 x 480, with
    // the text painted on it. Unless overridden, shows the 640 x 480 screen ComposeBeside makes.
    virtual void ShowBeside(const RgbImage& picture, const IndexedImage& screen,
                            const GraphicsText& text);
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
// The setting's name as VESK_GRAPHICS spells it ("png:DIR" with its directory).
std::string GraphicsKindName(GraphicsKind kind);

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

// Inside tmux: the same questions wrapped for the terminal outside it, with its name and
// version (XTVERSION), then the device attributes asked of tmux itself. tmux answers its own
// at once; the outer terminal's answers come only where tmux passes them on.
std::string TmuxDetectionRequest();
// Complete when the outer terminal's device attributes have come after tmux's.
bool TmuxDetectionReplyComplete(std::string_view reply) noexcept;

// What a terminal said of itself, inside tmux or not.
struct TerminalAnswers {
    bool Answered = false;  // its device attributes came
    GraphicsKind Kind = GraphicsKind::None;
    std::optional<Size2> SixelLimit;
    std::string Version;  // its XTVERSION answer ("kitty(0.26.5)"), empty without one
    // kitty's Unicode placeholders: kitty 0.28 and later, and Ghostty.
    bool Placeholders = false;
};
TerminalAnswers AnswersFromReply(std::string_view reply) noexcept;
// The outer terminal's answers from the reply to TmuxDetectionRequest: the part after tmux's own
// device attributes. Answered only when tmux passed the questions on.
TerminalAnswers OuterAnswersFromReply(std::string_view reply) noexcept;
// Whether a terminal of that XTVERSION name takes kitty's Unicode placeholders.
bool HasPlaceholders(std::string_view version) noexcept;

// The largest sixel image a terminal takes that does not say (xterm's default; it refuses a
// larger one whole).
inline constexpr Size2 kDefaultSixelLimit{1000, 1000};
// How long the answers to the start-up questions are waited for; through tmux they go out to the
// terminal outside it and back.
inline constexpr int kAnswerBudgetMs = 500;
inline constexpr int kTmuxAnswerBudgetMs = 2000;

// How a presenter reaches the terminal.
struct PresenterOptions {
    // The facts' text is sent in it: the locale's set, with the terminal's line drawing.
    term::TCharset Charset = term::Utf8Charset();
    // Sixel and kitty: the pictures are passed through tmux to the terminal outside it.
    bool ThroughTmux = false;
    // Kitty through tmux: pictures as Unicode placeholder cells, which tmux keeps and redraws.
    bool Placeholders = false;
    // Through tmux: where the pane is and whether it is in sight; nullopt when tmux cannot
    // say. Unset: tmux itself is asked (AskTmuxPane).
    std::function<std::optional<TmuxPane>()> Pane;
    // The colours of the facts' text and of the text presenter's symbols: the PC's exact values
    // (Direct), the nearest of the 256 (Colors256), or the terminal's sixteen (Colors16).
    term::TColorMode Colors = term::TColorMode::Colors16;
};

// driver: must outlive the presenter.
// limit: the largest image the terminal takes; unknown means xterm's default.
std::unique_ptr<Presenter> MakeSixelPresenter(TDriver& driver,
                                              std::optional<Size2> limit = std::nullopt,
                                              PresenterOptions options = {});
std::unique_ptr<Presenter> MakeKittyPresenter(TDriver& driver, PresenterOptions options = {});
// Symbols in the terminal's colours, the text as text.
std::unique_ptr<Presenter> MakeTextPresenter(TDriver& driver, PresenterOptions options = {});
// nullptr when the directory cannot be made.
std::unique_ptr<Presenter> MakePngDirPresenter(const std::string& directory);

// What the environment says about the terminal, for the choice of a presenter.
struct GraphicsEnvironment {
    GraphicsSetting Setting;
    bool Tmux = false;          // TMUX is set
    bool LinuxConsole = false;  // TERM=linux: no graphics, and it would print the questions
    bool Utf8 = true;           // the locale can show the text presenter's block symbols
    // As the text screens have them (TTerminalDriver::Examine), where they are direct or 256;
    // else the terminal's sixteen, which a picture's colours need.
    term::TColorMode Colors = term::TColorMode::Colors16;
    term::TCharset Charset = term::Utf8Charset();
};
// From VESK_GRAPHICS, TMUX, TERM, the locale, and the text screens' colours and character set.
GraphicsEnvironment EnvironmentForGraphics();

// What VESK found out about the terminal's graphics and what it chose: for the picture screens,
// for the status line when there is no picture, and for a report of the terminal.
struct GraphicsFindings {
    GraphicsSetting Setting;
    bool Tmux = false;
    bool Asked = false;  // questions went to the terminal
    // What the terminal said; inside tmux, the terminal outside it, as tmux passed it on.
    TerminalAnswers Terminal;
    // Inside tmux: it passes sequences through to the outer terminal (allow-passthrough on):
    // the outer terminal answered.
    bool Passthrough = false;
    bool Utf8 = true;
    // What the picture screens use: Sixel, Kitty, Text, PngDir, or None for the facts in a box.
    GraphicsKind Shown = GraphicsKind::None;
    bool ThroughTmux = false;   // Sixel or Kitty: passed through tmux
    bool Placeholders = false;  // Kitty: as Unicode placeholders
    // Why the picture screens show less than was asked (the facts in a box, say); empty when
    // they show what was asked or no picture was asked for.
    std::string Why;
    // What decided Shown, in words, for the report ("auto: the device attributes hold 4").
    std::string Reason;
    // The questions as sent, the answers as they came, and how long they were waited for at
    // most.
    std::string Questions;
    std::string Reply;
    int WaitedMs = 0;
};

// Sends the questions whose answers the setting's presenter needs (for auto: which graphics
// the terminal has; inside tmux, which the terminal outside it has, asked through tmux), so
// that they are answered by the first picture; sends none where no answer is needed.
void StartDetection(TDriver& driver, const GraphicsEnvironment& environment);
// What the answers to StartDetection's questions tell (waiting only for what is left of their
// time), and the choice made from them.
GraphicsFindings FindingsFromAnswers(TDriver& driver, const GraphicsEnvironment& environment);
// The presenter the findings choose; nullptr for none.
std::unique_ptr<Presenter> PresenterFor(TDriver& driver, const GraphicsFindings& findings,
                                        const GraphicsEnvironment& environment);
// Asks and tells, from the environment, without making a presenter (a report of the terminal).
GraphicsFindings FindGraphics(TDriver& driver);
// What the environment alone chooses where there is no terminal to ask: auto finds nothing.
GraphicsFindings FindGraphicsWithoutTerminal();
// The findings the program's picture screens were chosen by; all defaults before the first
// graphics screen was asked for.
const GraphicsFindings& ChosenGraphics();

// The presenter the setting asks for, asking the terminal and waiting for its answers.
// knownWithout: the terminal is known to show no pixels (the Linux console has none and would
// print the query), so auto means none without asking.
std::unique_ptr<Presenter> ChoosePresenter(TDriver& driver, const GraphicsSetting& setting,
                                           bool knownWithout);
// From the environment (VESK_GRAPHICS, TMUX, TERM, the locale).
std::unique_ptr<Presenter> ChoosePresenterFromEnvironment(TDriver& driver);
// For a Machine, made at start-up: asks the terminal at once (StartDetection) and chooses from
// the environment and the answers when a graphics screen is first asked for, once.
// driver: outlives the machine.
std::function<std::unique_ptr<Presenter>()> EnvironmentPresenterFactory(TDriver& driver);

}  // namespace vga
