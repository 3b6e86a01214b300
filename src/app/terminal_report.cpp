/*
 * Builds the terminal report as one string of "name: value" lines. The environment is examined
 * first; then the terminal is taken, its answers are collected, and what the report needs is
 * copied out of the driver. The driver gives the terminal back before the findings are added to
 * the text. The raw reply is kept whole, and small finders pick the answer to a question out of
 * it, so that silence shows as "no answer". If standard input or output is not a terminal,
 * /dev/tty takes the place of both until the terminal part returns.
 */
#include "app/terminal_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_driver.h"
#include "platform/vga/presenter.h"
#include "program/banner.h"
#include "text/printable.h"

namespace {

// Sent alone when no graphics question was asked, and shown as the question in the list of
// answers.
constexpr std::string_view kDeviceAttributes = "\x1b[c";

// The view points into the process's environment, so it holds until that variable is changed. A
// variable that is unset and one set to nothing both come out empty, and Variable reports both as
// unset.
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

// Each answer in reply that begins with intro, then holds only digits and semicolons, and ends
// with final, in the order they came.
std::vector<std::string_view> FindAnswers(std::string_view reply, std::string_view intro,
                                          char final) {
    // The views found point into the reply, which must outlive them.
    std::vector<std::string_view> found;
    for (size_t at = reply.find(intro); at != std::string_view::npos;
         at = reply.find(intro, at + 1)) {
        // With the intro ESC [ ? and the final c, the reply ESC [?62;4c is walked up to its c and
        // taken whole, 8 bytes. ESC [?2026;2$y has the same intro but stops at the $, so it is
        // left out, as is an answer cut off before its final byte.
        size_t i = at + intro.size();
        while (i < reply.size() && ((reply[i] >= '0' && reply[i] <= '9') || reply[i] == ';'))
            ++i;
        if (i < reply.size() && reply[i] == final)
            found.push_back(reply.substr(at, i + 1 - at));
    }
    return found;
}

// The string answer (up to its ESC \) that begins with intro; empty when none came.
std::string_view FindStringAnswer(std::string_view reply, std::string_view intro) {
    const size_t at = reply.find(intro);
    if (at == std::string_view::npos)
        return {};
    const size_t end = reply.find("\x1b\\", at);
    return end == std::string_view::npos ? reply.substr(at) : reply.substr(at, end + 2 - at);
}

// A DEC private mode report's state, as ModeReportState gives it.
std::string ModeAnswer(int state) {
    // The state is the index into this table, so the order is that of the mode report's values 0
    // to 4: a state of 2 reads "answered 2 (reset)". A negative state means that no report came.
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
        // Both must be terminals to be left alone. With only one redirected, both are switched, so
        // that questions and answers go through the same terminal.
        if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
            ready_ = true;
            return;
        }
        // This fails in a process without a controlling terminal; nothing has been replaced by
        // then, and Ready answers false.
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty < 0)
            return;
        // The originals are duplicated before either is replaced. If a later step fails, ready_
        // stays false, but what was saved is still there for the destructor to put back.
        savedIn_ = ::dup(STDIN_FILENO);
        savedOut_ = ::dup(STDOUT_FILENO);
        ready_ = savedIn_ >= 0 && savedOut_ >= 0 && ::dup2(tty, STDIN_FILENO) >= 0 &&
                 ::dup2(tty, STDOUT_FILENO) >= 0;
        ::close(tty);
    }
    // Each stream is restored by itself, so a constructor that got only half way is undone as
    // well.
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
    // A copy would restore and close the same saved descriptors a second time.
    TTerminalOnStandardStreams(const TTerminalOnStandardStreams&) = delete;
    TTerminalOnStandardStreams& operator=(const TTerminalOnStandardStreams&) = delete;

    bool Ready() const { return ready_; }

  private:
    bool ready_ = false;
    // Here and in savedOut_, -1 means that nothing was saved and nothing is to be restored.
    int savedIn_ = -1;
    int savedOut_ = -1;
};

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
    // One corner glyph is the sample for the whole set: the line-drawing flag is tested first,
    // then more than one byte is taken for UTF-8, and a single byte for ASCII.
    const term::TGlyph& corner = setup.Charset.Glyphs[0xC9];
    Line(out, "Boxes and shades",
         corner.LineDrawing        ? "the terminal's line-drawing set"
         : corner.Bytes.size() > 1 ? "UTF-8"
                                   : "ASCII stand-ins");
    Line(out, "Colours",
         std::string(term::ColorModeName(setup.Mode)) + " (" + setup.ColorReason + ")");
    // GNU screen sets STY in its sessions; without it the line is left out.
    if (!Environment("STY").empty())
        Line(out, "screen", "yes (" + Variable("STY") + ")");
    Line(out, "VESK_GRAPHICS, VESK_ALT, VESK_COLORS",
         Variable("VESK_GRAPHICS") + ", " + Variable("VESK_ALT") + ", " + Variable("VESK_COLORS"));
}

std::string KindText(const vga::GraphicsFindings& graphics) {
    std::string kind = vga::GraphicsKindName(graphics.Shown);
    if (graphics.Shown == vga::GraphicsKind::PngDir)
        kind += ":" + graphics.Setting.Directory;
    if (graphics.ThroughTmux)
        kind += " through tmux";
    if (graphics.Placeholders)
        kind += " as Unicode placeholders";
    return kind;
}

// What the terminal outside tmux said of itself through it.
std::string OuterText(const vga::GraphicsFindings& graphics) {
    const vga::TerminalAnswers& outer = graphics.Terminal;
    // Silence and never having been asked are kept apart, since only the first says something
    // about the terminal.
    if (!outer.Answered)
        return graphics.Asked ? "no answer" : "not asked";
    // The version is text the terminal sent, so it goes through Printable like the other replies
    // and not into the report as raw bytes.
    std::string text = outer.Version.empty() ? std::string("no name and version (XTVERSION)")
                                             : Printable(outer.Version);
    switch (outer.Kind) {
        case vga::GraphicsKind::Kitty:
            return text + ", kitty graphics" +
                   (outer.Placeholders ? ", with Unicode placeholders"
                                       : ", without Unicode placeholders (kitty 0.28 has them)");
        case vga::GraphicsKind::Sixel:
            return text + ", sixel";
        default:
            return text + ", neither kitty graphics nor sixel";
    }
}

// tmux, its passthrough, the terminal outside it, and the graphics chosen from what was found.
void ReportGraphics(std::string& out, const vga::GraphicsFindings& graphics) {
    if (!graphics.Tmux) {
        Line(out, "tmux", "no (TMUX unset)");
    } else {
        Line(out, "tmux",
             "yes (" + Variable("TMUX") + ", " + Variable("TERM_PROGRAM") + ", " +
                 Variable("TERM_PROGRAM_VERSION") + ")");
        Line(out, "Passthrough",
             graphics.Passthrough ? std::string("on: the terminal outside tmux answered through it")
             : graphics.Asked ? std::string("off, or the terminal outside tmux does not answer: "
                                            "none of its answers came through (tmux's "
                                            "allow-passthrough option)")
                              : std::string("not known: nothing was asked through tmux"));
        Line(out, "Outside tmux", OuterText(graphics));
    }
    std::string reason = graphics.Reason;
    const std::string_view setting = Environment("VESK_GRAPHICS");
    // A setting that does not parse is named in front of the reason, so the line shows both the
    // unknown value and what was chosen in spite of it.
    if (!vga::ParseGraphicsSetting(setting))
        reason = "VESK_GRAPHICS=" + std::string(setting) + " is not known: " + reason;
    Line(out, "Graphics", KindText(graphics) + " (" + reason + ")");
}

std::string AltText(const TTerminalDriver& driver) {
    const std::string how =
        driver.EightBitAlt() ? "an eight-bit character, read as the chord" : "an ESC prefix";
    // Only these two values are given as the cause. With anything else in VESK_ALT, or nothing,
    // the answer about mode 1036 is shown.
    const std::string_view setting = Environment("VESK_ALT");
    if (setting == "eight-bit" || setting == "escape")
        return how + " (VESK_ALT=" + std::string(setting) + ")";
    return how + " (mode 1036 " + ModeAnswer(driver.Answers().AltMode) + ")";
}

void ReportTerminal(std::string& out) {
    // Declared before the driver, so it is destroyed after it: on each way out the driver is gone
    // before the standard streams are switched back.
    TTerminalOnStandardStreams streams;
    if (!streams.Ready()) {
        Line(out, "Terminal", "none (no terminal on standard input and output, no /dev/tty)");
        // The choice of graphics is still reported here, by the function that needs no terminal.
        ReportGraphics(out, vga::FindGraphicsWithoutTerminal());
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
    // Must be read before the answers come in. A width of 0 here means that the window size gave
    // no pixels and the terminal had to be asked; later the same call may already give the
    // answered size.
    const bool cellAsked = driver->CellPixelSize().x == 0;
    const vga::GraphicsFindings graphics = vga::FindGraphics(*driver);
    std::string reply = graphics.Reply;
    int waited = graphics.WaitedMs;
    if (!graphics.Asked) {
        // Nothing asked for the pictures: the device attributes alone, which every terminal
        // answers last, bound the driver's own questions.
        driver->SendQuery(kDeviceAttributes, vga::DetectionReplyComplete, vga::kAnswerBudgetMs);
        reply = driver->TakeReply();
        // This is the time allowed, not a time measured, which is why the report says "within".
        waited = vga::kAnswerBudgetMs;
    }
    // From here to the reset, whatever the lines below need is copied out of the driver, which is
    // gone afterwards. The cell size is read a second time because an answer may have filled it in
    // by now.
    const TPoint cells = driver->Size();
    const TPoint cell = driver->CellPixelSize();
    const TPoint windowPixels = TTerminalDriver::WindowPixelSize();
    const TTerminalDriver::TAnswers answers = driver->Answers();
    const std::string alt = AltText(*driver);
    const bool synchronized = driver->SynchronizedOutput();
    driver.reset();  // the terminal is given back before anything is printed

    ReportGraphics(out, graphics);
    const std::optional<vga::Size2> limit = graphics.Terminal.SixelLimit;
    const vga::Size2 assumed = vga::kDefaultSixelLimit;
    // Three cases: the limit the terminal answered, the default assumed when it was asked but gave
    // none, and no question at all.
    Line(out, "Sixel limit",
         limit ? SizeText({limit->Width, limit->Height}) + " (answered)"
         : graphics.Asked
             ? "not answered (" + SizeText({assumed.Width, assumed.Height}) + " assumed)"
             : std::string("not asked"));
    Line(out, "Window",
         SizeText(cells) + " cells, " +
             (windowPixels.x > 0 ? SizeText(windowPixels) + " pixels"
                                 : std::string("no pixels in the window size")));
    // cellAsked tells the source of the size: an answer, or the pixels of the window.
    Line(out, "Cell",
         cell.x > 0 ? SizeText(cell) + " pixels (" +
                          (cellAsked ? "answered" : "from the window size") + ")"
                    : std::string("unknown"));
    Line(out, "Alt arrives as", alt);
    Line(out, "Synchronized output",
         std::string(synchronized ? "on" : "off") + " (mode 2026 " +
             ModeAnswer(answers.SynchronizedOutput) + ")");

    out += "Start-up answers, within " + std::to_string(waited) + " ms:\n";
    const auto answer = [&out](std::string_view question, std::string_view what,
                               const std::string& result) {
        out += "  " + Printable(question) + " (" + std::string(what) + "): " + result + "\n";
    };
    // Several answers are joined in the order they came, as "answered A, then B"; inside tmux,
    // both tmux and the terminal outside it may answer the device attributes.
    const auto found = [](const std::vector<std::string_view>& answers) {
        if (answers.empty())
            return std::string("no answer");
        std::string text = "answered";
        for (size_t i = 0; i < answers.size(); ++i)
            text += (i == 0 ? " " : ", then ") + Printable(answers[i]);
        return text;
    };
    // An empty view becomes an empty list, so that it too reads "no answer".
    const auto foundString = [&found](std::string_view text) {
        return found(text.empty() ? std::vector<std::string_view>{}
                                  : std::vector<std::string_view>{text});
    };
    // Inside tmux the graphics questions go wrapped for the terminal outside it.
    const auto asked = [&graphics](std::string_view part) {
        // The parts looked for are written without their ESC, so the search does not depend on how
        // the wrapping treats that byte.
        return graphics.Questions.find(part) != std::string::npos;
    };
    // The two mode states come from the driver's own answers, not from a search of the reply.
    answer("\x1b[?1036$p", "Alt as an ESC prefix", ModeAnswer(answers.AltMode));
    answer("\x1b[?2026$p", "synchronized output", ModeAnswer(answers.SynchronizedOutput));
    answer("\x1b[16t", "the cell's pixels",
           cellAsked ? found(FindAnswers(reply, "\x1b[6;", 't'))
                     : std::string("not asked: the window size has the pixels"));
    if (!graphics.Asked)
        answer("graphics questions", "kitty, sixel", "not asked: " + graphics.Reason);
    if (asked("_Gi=31"))
        answer("\x1b_G...", "kitty graphics", foundString(FindStringAnswer(reply, "\x1b_G")));
    // The sixel limit and the device attributes begin alike, with ESC [ ?; the final byte, S here
    // and c below, tells them apart.
    if (asked("[?2;4;0S"))
        answer("\x1b[?2;4;0S", "the sixel limit", found(FindAnswers(reply, "\x1b[?", 'S')));
    if (asked("[>q"))
        answer("\x1b[>q", "name and version", foundString(FindStringAnswer(reply, "\x1bP>|")));
    answer(kDeviceAttributes,
           graphics.Tmux ? "device attributes: tmux's own, and any of the terminal outside it"
                         : "device attributes",
           found(FindAnswers(reply, "\x1b[?", 'c')));
    // The whole reply closes the list, so that bytes none of the finders recognised can still be
    // seen.
    out +=
        "  everything that came: " + (reply.empty() ? std::string("nothing") : Printable(reply)) +
        "\n";
}

}  // namespace

std::string TerminalReport() {
    std::string out = std::string(BannerText) + ": what it found and chose\n";
    // Examined before ReportTerminal may switch the standard streams to /dev/tty.
    const TTerminalDriver::TSetup setup = TTerminalDriver::Examine();
    ReportEnvironment(out, setup);
    ReportTerminal(out);
    return out;
}
