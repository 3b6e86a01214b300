#include "app/terminal_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/terminal/terminal_driver.h"
#include "platform/vga/presenter.h"
#include "program/banner.h"
#include "text/printable.h"

namespace {

// As long as the start-up questions are waited for when VESK starts.
constexpr int kAnswerBudgetMs = 500;
constexpr std::string_view kDeviceAttributes = "\x1b[c";

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// "NAME=value", or "NAME unset".
std::string Variable(const char* name) {
    const std::string_view value = Environment(name);
    return value.empty() ? std::string(name) + " unset"
                         : std::string(name) + "=" + std::string(value);
}

void Line(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += ": ";
    out += value;
    out += '\n';
}

// The first answer in reply that begins with intro, then holds only digits and semicolons, and
// ends with final; empty when none came.
std::string_view FindAnswer(std::string_view reply, std::string_view intro, char final) {
    for (size_t at = reply.find(intro); at != std::string_view::npos;
         at = reply.find(intro, at + 1)) {
        size_t i = at + intro.size();
        while (i < reply.size() && ((reply[i] >= '0' && reply[i] <= '9') || reply[i] == ';'))
            ++i;
        if (i < reply.size() && reply[i] == final)
            return reply.substr(at, i + 1 - at);
    }
    return {};
}

std::string_view FindKittyAnswer(std::string_view reply) {
    const size_t at = reply.find("\x1b_G");
    if (at == std::string_view::npos)
        return {};
    const size_t end = reply.find("\x1b\\", at);
    return end == std::string_view::npos ? reply.substr(at) : reply.substr(at, end + 2 - at);
}

// A DEC private mode report's state, as ModeReportState gives it.
std::string ModeAnswer(int state) {
    static constexpr const char* kMeaning[] = {"not known to the terminal", "set", "reset",
                                               "always set", "always reset"};
    if (state < 0)
        return "no answer";
    return "answered " + std::to_string(state) + " (" + kMeaning[state] + ")";
}

std::string SizeText(TPoint size) {
    return std::to_string(size.x) + " x " + std::to_string(size.y);
}

// Standard input and output on the terminal for the while, the report's own output kept aside:
// where they are not a terminal, /dev/tty stands in for them.
class TTerminalOnStandardStreams {
  public:
    TTerminalOnStandardStreams() {
        if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
            ready_ = true;
            return;
        }
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty < 0)
            return;
        savedIn_ = ::dup(STDIN_FILENO);
        savedOut_ = ::dup(STDOUT_FILENO);
        ready_ = savedIn_ >= 0 && savedOut_ >= 0 && ::dup2(tty, STDIN_FILENO) >= 0 &&
                 ::dup2(tty, STDOUT_FILENO) >= 0;
        ::close(tty);
    }
    ~TTerminalOnStandardStreams() {
        if (savedIn_ >= 0) {
            ::dup2(savedIn_, STDIN_FILENO);
            ::close(savedIn_);
        }
        if (savedOut_ >= 0) {
            ::dup2(savedOut_, STDOUT_FILENO);
            ::close(savedOut_);
        }
    }
    TTerminalOnStandardStreams(const TTerminalOnStandardStreams&) = delete;
    TTerminalOnStandardStreams& operator=(const TTerminalOnStandardStreams&) = delete;

    bool Ready() const { return ready_; }

  private:
    bool ready_ = false;
    int savedIn_ = -1;
    int savedOut_ = -1;
};

// Where auto means no graphics without asking, as the presenter's choice has it: tmux passes
// none through, and the Linux console has none and would print the questions.
std::string WithoutGraphics() {
    if (!Environment("TMUX").empty())
        return "inside tmux, which passes no pictures through";
    if (Environment("TERM") == "linux")
        return "the Linux console has no graphics";
    return {};
}

std::string KindName(const vga::GraphicsSetting& setting) {
    switch (setting.Kind) {
        case vga::GraphicsKind::Auto:
            return "auto";
        case vga::GraphicsKind::Sixel:
            return "sixel";
        case vga::GraphicsKind::Kitty:
            return "kitty";
        case vga::GraphicsKind::None:
            return "none";
        case vga::GraphicsKind::PngDir:
            return "png:" + setting.Directory;
        case vga::GraphicsKind::Text:
            return "text";
    }
    return "?";
}

void ReportEnvironment(std::string& out, const TTerminalDriver::TSetup& setup) {
    Line(out, "TERM",
         setup.Term.empty()    ? std::string("unset")
         : setup.TerminfoFound ? setup.Term
                               : setup.Term + " (no terminfo entry for it)");
    Line(out, "COLORTERM", Environment("COLORTERM").empty() ? "unset" : Environment("COLORTERM"));
    Line(out, "Locale",
         setup.Locale.Name +
             (setup.Locale.Codeset.empty() ? " (not installed: judged by its name)"
                                           : ", character set " + setup.Locale.Codeset) +
             " [" + Variable("LC_ALL") + ", " + Variable("LC_CTYPE") + ", " + Variable("LANG") +
             "]");
    const term::TGlyph& corner = setup.Charset.Glyphs[0xC9];
    Line(out, "Boxes and shades",
         corner.LineDrawing        ? "the terminal's line-drawing set"
         : corner.Bytes.size() > 1 ? "UTF-8"
                                   : "ASCII stand-ins");
    Line(out, "Colours",
         std::string(term::ColorModeName(setup.Mode)) + " (" + setup.ColorReason + ")");
    const std::string_view tmux = Environment("TMUX");
    Line(out, "tmux",
         tmux.empty() ? std::string("no (TMUX unset)")
                      : "yes (TMUX=" + std::string(tmux) + ", " + Variable("TERM_PROGRAM") + ", " +
                            Variable("TERM_PROGRAM_VERSION") + ")");
    if (!tmux.empty())
        Line(out, "Passthrough", "not told by the environment (tmux's allow-passthrough option)");
    if (!Environment("STY").empty())
        Line(out, "screen", "yes (" + Variable("STY") + ")");
    Line(out, "VESK_GRAPHICS, VESK_ALT, VESK_COLORS",
         Variable("VESK_GRAPHICS") + ", " + Variable("VESK_ALT") + ", " + Variable("VESK_COLORS"));
}

struct TGraphicsChoice {
    std::string Kind;
    std::string Reason;
};

TGraphicsChoice ChooseGraphics(const std::optional<vga::GraphicsSetting>& parsed,
                               const std::string& without, std::optional<std::string_view> reply) {
    const vga::GraphicsSetting setting = parsed.value_or(vga::GraphicsSetting{});
    std::string setByHand = "VESK_GRAPHICS=" + std::string(Environment("VESK_GRAPHICS"));
    if (setting.Kind != vga::GraphicsKind::Auto)
        return {KindName(setting), setByHand};
    const std::string autoSo = parsed ? std::string("auto") : setByHand + " is not known: auto";
    if (!without.empty())
        return {KindName({vga::GraphicsKind::None, {}}), autoSo + ", " + without};
    if (!reply)
        return {"not known", autoSo + ", and there is no terminal to ask"};
    switch (vga::KindFromReply(*reply)) {
        case vga::GraphicsKind::Kitty:
            return {"kitty", autoSo + ": the terminal answered the kitty graphics query"};
        case vga::GraphicsKind::Sixel:
            return {"sixel", autoSo + ": the device attributes hold 4"};
        default:
            return {KindName({vga::GraphicsKind::None, {}}),
                    autoSo + (vga::DetectionReplyComplete(*reply)
                                  ? ": neither kitty graphics nor sixel in the answers"
                                  : ": no answer in time")};
    }
}

std::string AltText(const TTerminalDriver& driver) {
    const std::string how =
        driver.EightBitAlt() ? "an eight-bit character, read as the chord" : "an ESC prefix";
    const std::string_view setting = Environment("VESK_ALT");
    if (setting == "eight-bit" || setting == "escape")
        return how + " (VESK_ALT=" + std::string(setting) + ")";
    return how + " (mode 1036 " + ModeAnswer(driver.Answers().AltMode) + ")";
}

void ReportTerminal(std::string& out, const std::optional<vga::GraphicsSetting>& parsed,
                    const std::string& without) {
    TTerminalOnStandardStreams streams;
    if (!streams.Ready()) {
        Line(out, "Terminal", "none (no terminal on standard input and output, no /dev/tty)");
        const TGraphicsChoice graphics = ChooseGraphics(parsed, without, std::nullopt);
        Line(out, "Graphics", graphics.Kind + " (" + graphics.Reason + ")");
        Line(out, "Start-up answers", "none: nothing was asked");
        return;
    }
    std::string error;
    auto driver = TTerminalDriver::Open(error);
    if (!driver) {
        Line(out, "Terminal", "not taken: " + error);
        Line(out, "Start-up answers", "none: nothing was asked");
        return;
    }
    // What the start asks: the graphics questions, and where those are not asked the device
    // attributes alone, which every terminal answers last and so bound the driver's own.
    const std::string request =
        without.empty() ? vga::DetectionRequest() : std::string(kDeviceAttributes);
    const bool cellAsked = driver->CellPixelSize().x == 0;
    driver->SendQuery(request, vga::DetectionReplyComplete, kAnswerBudgetMs);
    const std::string reply = driver->TakeReply();
    const TPoint cells = driver->Size();
    const TPoint cell = driver->CellPixelSize();
    const TPoint windowPixels = TTerminalDriver::WindowPixelSize();
    const TTerminalDriver::TAnswers answers = driver->Answers();
    const std::string alt = AltText(*driver);
    const bool synchronized = driver->SynchronizedOutput();
    driver.reset();  // the terminal is given back before anything is printed

    const TGraphicsChoice graphics = ChooseGraphics(parsed, without, reply);
    Line(out, "Graphics", graphics.Kind + " (" + graphics.Reason + ")");
    const std::optional<vga::Size2> limit = vga::SixelLimitFromReply(reply);
    Line(out, "Sixel limit",
         limit             ? SizeText({limit->Width, limit->Height}) + " (answered)"
         : without.empty() ? std::string("not answered (1000 x 1000 assumed)")
                           : std::string("not asked"));
    Line(out, "Window",
         SizeText(cells) + " cells, " +
             (windowPixels.x > 0 ? SizeText(windowPixels) + " pixels"
                                 : std::string("no pixels in the window size")));
    Line(out, "Cell",
         cell.x > 0 ? SizeText(cell) + " pixels (" +
                          (cellAsked ? "answered" : "from the window size") + ")"
                    : std::string("unknown"));
    Line(out, "Alt arrives as", alt);
    Line(out, "Synchronized output",
         std::string(synchronized ? "on" : "off") + " (mode 2026 " +
             ModeAnswer(answers.SynchronizedOutput) + ")");

    out += "Start-up answers, within half a second:\n";
    const auto answer = [&out](std::string_view question, std::string_view what,
                               const std::string& result) {
        out += "  " + Printable(question) + " (" + std::string(what) + "): " + result + "\n";
    };
    const auto found = [](std::string_view text) {
        return text.empty() ? std::string("no answer") : "answered " + Printable(text);
    };
    answer("\x1b[?1036$p", "Alt as an ESC prefix", ModeAnswer(answers.AltMode));
    answer("\x1b[?2026$p", "synchronized output", ModeAnswer(answers.SynchronizedOutput));
    answer("\x1b[16t", "the cell's pixels",
           cellAsked ? found(FindAnswer(reply, "\x1b[6;", 't'))
                     : std::string("not asked: the window size has the pixels"));
    if (without.empty()) {
        answer("\x1b_G...", "kitty graphics", found(FindKittyAnswer(reply)));
        answer("\x1b[?2;4;0S", "the sixel limit", found(FindAnswer(reply, "\x1b[?2;", 'S')));
    } else {
        answer("graphics questions", "kitty, sixel", "not asked: " + without);
    }
    answer(kDeviceAttributes, "device attributes", found(FindAnswer(reply, "\x1b[?", 'c')));
    out +=
        "  everything that came: " + (reply.empty() ? std::string("nothing") : Printable(reply)) +
        "\n";
}

}  // namespace

std::string TerminalReport() {
    std::string out = std::string(BannerText) + ": what it found and chose\n";
    const TTerminalDriver::TSetup setup = TTerminalDriver::Examine();
    ReportEnvironment(out, setup);
    const std::optional<vga::GraphicsSetting> parsed =
        vga::ParseGraphicsSetting(Environment("VESK_GRAPHICS"));
    ReportTerminal(out, parsed, WithoutGraphics());
    return out;
}
