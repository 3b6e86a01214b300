#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A private X server (Xvfb on a free display, no window manager) and one xterm on it, driven
// with xdotool and read back with ImageMagick's window dump: a real terminal for the tests
// where pixels or key encodings matter. Everything started is stopped by the destructors.

// What the tests need of X: Xvfb, xterm, xdotool and import.
bool HaveX();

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

// A window dump, RGB, without the window's border.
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

class XTermWindow {
  public:
    // Starts xterm with options, running command (through sh -c) with environment added.
    XTermWindow(const XDisplay& display, const std::vector<std::string>& options,
                const std::string& command, const std::vector<std::string>& environment);
    ~XTermWindow();
    XTermWindow(const XTermWindow&) = delete;
    XTermWindow& operator=(const XTermWindow&) = delete;

    bool Found() const { return !window_.empty(); }
    // xdotool key names ("F10", "alt+d", "Return") to the focused window.
    void Key(const std::string& keys);
    void Type(const std::string& text);
    XShot Shot() const;
    // Dumps the window until the predicate holds or the time runs out; returns the last dump.
    bool WaitFor(const std::function<bool(const XShot&)>& predicate, XShot& shot,
                 std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

  private:
    std::string Xdotool(const std::string& arguments) const;

    std::string display_;
    pid_t pid_ = -1;
    std::string window_;
};

// Pixels of shot within tolerance of the colour, and the box they lie in.
struct ColourCount {
    int Pixels = 0;
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};
ColourCount CountColour(const XShot& shot, uint8_t r, uint8_t g, uint8_t b, int tolerance = 24);
