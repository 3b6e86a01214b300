#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A private X server (Xvfb on a free display, no window manager) and a terminal emulator on it
// (xterm, mlterm or kitty), driven with xdotool and read back with ImageMagick's window dump: a
// real terminal for the tests where pixels or key encodings matter. Everything started is
// stopped by the destructors.

// What the tests need of X: Xvfb, xdotool and import.
bool HaveX();

// A terminal emulator as the tests start it: its default settings (nothing said about Alt or
// Meta), 80 x 25 cells, a known font where it takes one, and no configuration of the user's
// (HOME and XDG_CONFIG_HOME are the test's; kitty is told to read none at all).
struct XTerminal {
    const char* Name;
    const char* Program;
    // Pixels of the window dump around the cells: borders, and mlterm's scrollbar on the left.
    int Left, Top, Right, Bottom;
    // The command line that runs command through sh -c, the test's own options after ours.
    std::vector<std::string> (*CommandLine)(const std::vector<std::string>& options,
                                            const std::string& command);
};
const XTerminal& Xterm();
const XTerminal& Mlterm();
const XTerminal& Kitty();
bool HaveTerminal(const XTerminal& terminal);

class XDisplay {
  public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool Running() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }  // ":N"

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// A window dump, RGB, of the terminal's cells.
struct XShot {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;

    struct Pixel {
        uint8_t r, g, b;
    };
    Pixel At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
        return {Rgb[i], Rgb[i + 1], Rgb[i + 2]};
    }
};

class TerminalWindow {
  public:
    // Starts the terminal with options and home as HOME (its configuration in home/.config),
    // running command (through sh -c) with environment added; what the terminal says on its
    // error output goes to log, when one is given.
    TerminalWindow(const XDisplay& display, const XTerminal& terminal,
                   const std::filesystem::path& home, const std::vector<std::string>& options,
                   const std::string& command, const std::vector<std::string>& environment,
                   const std::filesystem::path& log = {});
    ~TerminalWindow();
    TerminalWindow(const TerminalWindow&) = delete;
    TerminalWindow& operator=(const TerminalWindow&) = delete;

    bool Found() const { return !window_.empty(); }
    // xdotool key names ("F10", "alt+d", "Return") to the focused window.
    void Key(const std::string& keys);
    void Type(const std::string& text);
    // The cells only, without what the terminal draws around them.
    XShot Shot() const;
    // Dumps the window until the predicate holds or the time runs out; returns the last dump.
    bool WaitFor(const std::function<bool(const XShot&)>& predicate, XShot& shot,
                 std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

  private:
    std::string Xdotool(const std::string& arguments) const;

    std::string display_;
    const XTerminal& terminal_;
    pid_t pid_ = -1;
    std::string window_;
};

// Pixels of shot within tolerance of the colour, and the box they lie in.
struct ColourCount {
    int Pixels = 0;
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};
ColourCount CountColour(const XShot& shot, uint8_t r, uint8_t g, uint8_t b, int tolerance = 24);

// The colours of every third pixel of every third row: a terminal's empty window has one or two.
int DistinctColours(const XShot& shot);
