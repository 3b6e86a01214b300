// Display on every drawing of the sample office, as VESK_GRAPHICS=auto chooses, in real
// terminals under Xvfb: xterm -ti vt340 at three sizes, mlterm and kitty at their default
// sizes, and tmux inside xterm and kitty; in a UTF-8 locale and in LANG=C. Each picture is
// checked in the window dump: a preview whole at its place and in its colours beside its facts,
// which are the terminal's text there; a slide at a whole enlargement centred, its facts in the
// PC's font exactly as the DOS screen has them, or, shrunk, as the terminal's text with nothing
// of the picture under them. In LANG=C nothing but ASCII may reach the terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vga/cell_screen.h"
#include "platform/vga/encoders.h"
#include "platform/vga/layout.h"
#include "previews/preview.h"
#include "support/processes.h"
#include "vesk_e2e.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One drawing of the sample office, as its catalogue.txt has it.
struct Drawing {
    std::string Name;  // the file's name, as the chooser lists it
    std::filesystem::path File;
    int Number = 0;
    std::string Kind, Client, Product, Salesman, Comments;
};

std::string Cut(const std::string& text, size_t characters) {
    // Texts are UTF-8 here; the catalogue keeps that many characters of them.
    size_t bytes = 0;
    for (size_t n = 0; n < characters && bytes < text.size(); ++n) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            ++bytes;
    }
    return text.substr(0, bytes);
}

std::vector<Drawing> OfficeDrawings(const std::filesystem::path& office,
                                    const std::filesystem::path& copy) {
    std::vector<Drawing> drawings;
    std::istringstream lines(ReadWhole(office / "catalogue.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 6)
            continue;
        Drawing d;
        std::string path = fields[0].substr(3);  // after C:\.
        std::replace(path.begin(), path.end(), '\\', '/');
        d.File = copy / path;
        d.Name = d.File.filename().string();
        d.Number = static_cast<int>(drawings.size()) + 1;
        d.Kind = fields[1];
        d.Client = Cut(fields[2], 25);
        d.Product = Cut(fields[3], 25);
        d.Salesman = Cut(fields[4], 25);
        d.Comments = Cut(fields[5], 40);
        drawings.push_back(d);
    }
    std::sort(drawings.begin(), drawings.end(),
              [](const Drawing& a, const Drawing& b) { return a.Name < b.Name; });
    return drawings;
}

// The text as a locale without those characters shows it: each one that is not ASCII a "?".
std::string InAscii(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
            out += text[i];
        else if ((byte & 0xC0) != 0x80)
            out += '?';
    }
    return out;
}

struct Place {
    const char* Name;
    const XTerminal& (*Terminal)();
    std::vector<std::string> Options;
    bool Tmux = false;
    bool Passthrough = true;
};

struct Case {
    Place Where;
    bool Utf8 = true;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.Where.Name) + (info.param.Utf8 ? "_Utf8" : "_LangC");
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Where.Name << (c.Utf8 ? " in C.UTF-8" : " in C");
}

// A standard colour's number, the nearest of the sixteen.
int Nearest16(XShot::Pixel p) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const vga::Rgb c = vga::StandardPalette()[static_cast<size_t>(i)];
        const int d =
            (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The column of the character at byte offset at of a row of UTF-8 text.
int ColumnOf(const std::string& row, size_t at) {
    int column = 0;
    for (size_t i = 0; i < at && i < row.size(); ++i)
        column += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
    return column;
}

bool Close(XShot::Pixel p, vga::Rgb c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
           std::abs(p.b - c.b) <= tolerance;
}

class PicturesEndToEnd : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const Place& where = GetParam().Where;
        if (!HaveX() || !HaveTerminal(where.Terminal()) || !HaveTmux())
            GTEST_SKIP() << "Xvfb, xdotool, ImageMagick, tmux or " << where.Terminal().Name
                         << " is not installed";
        ASSERT_TRUE(display_.Running()) << "Xvfb did not start";
        std::filesystem::copy(office_ / "files", dir_.Path(),
                              std::filesystem::copy_options::recursive);
        const std::string make = std::string(VESK_MAKE_OFFICE) + " " + Quote(office_.string()) +
                                 " " + Quote(dir_.Path().string());
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        drawings_ = OfficeDrawings(office_, dir_.Path());
        ASSERT_EQ(drawings_.size(), 8u);
        WriteSlideScreens();
    }

    void TearDown() override {
        // VESK runs in a session of script's: closing the terminal may leave it running.
        int pid = 0;
        std::istringstream(ReadWhole(dir_.Path() / "vesk.pid")) >> pid;
        if (pid > 0 && ProcessRunning(pid)) {
            ::kill(pid, SIGTERM);
            for (int i = 0; i < 50 && ProcessRunning(pid); ++i)
                std::this_thread::sleep_for(100ms);
            if (ProcessRunning(pid))
                ::kill(pid, SIGKILL);
        }
        window_.reset();
        if (GetParam().Where.Tmux)
            std::system(("tmux -S " + Quote(Socket()) + " kill-server 2>/dev/null").c_str());
    }

    std::filesystem::path Socket() const { return dir_.Path() / "tmux.socket"; }

    // The slides' screens as the DOS program drew them, facts and all: written by VESK itself
    // with VESK_GRAPHICS=png:DIR.
    void WriteSlideScreens() {
        const std::filesystem::path shots = dir_.Path() / "screens";
        auto vesk = StartVesk(dir_, {"VESK_DRIVES=C=" + dir_.Path().string(),
                                     "VESK_GRAPHICS=png:" + shots.string(), "KAVELOR="});
        ASSERT_TRUE(vesk->WaitForText("8 drawings")) << vesk->Screen();
        int shown = 0;
        for (const Drawing& d : drawings_) {
            if (!std::filesystem::exists(d.File.parent_path() / (d.File.stem().string() + ".sld")))
                continue;
            vesk->SendKeys("M-d");
            ASSERT_TRUE(vesk->WaitForText("Display a drawing")) << vesk->Screen();
            vesk->SendKeys("d");
            ASSERT_TRUE(vesk->WaitForText("annex.dwg")) << vesk->Screen();
            vesk->SendText(d.Name);
            vesk->SendKeys("Enter");
            ASSERT_TRUE(vesk->WaitForText("press a key to return")) << vesk->Screen();
            ++shown;
            char name[32];
            std::snprintf(name, sizeof name, "screen-%04d.png", shown);
            const auto screen = vga::DecodePng(ReadWhole(shots / name));
            ASSERT_TRUE(screen) << name;
            slideScreens_.emplace(d.Name, *screen);
            vesk->SendKeys("x");
            ASSERT_TRUE(vesk->WaitForText("site.dwg")) << vesk->Screen();
            vesk->SendKeys("Escape");
        }
        vesk->SendKeys("M-x");
        ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
        ASSERT_EQ(slideScreens_.size(), 2u);
    }

    // VESK in the terminal, through script (which keeps every byte it writes), inside tmux
    // where the case says so; the window's size in cells is written down first.
    void StartTerminal() {
        const Case& c = GetParam();
        const std::string root = dir_.Path().string();
        // Its process id written down, for the test to end it should the terminal go first.
        const std::string vesk =
            "echo $$ > " + Quote(root + "/vesk.pid") +
            "; exec env -u KAVELOR LC_ALL=" + std::string(c.Utf8 ? "C.UTF-8" : "C") +
            " VESK_DRIVES=C=" + root + " VESK_GRAPHICS=auto " + VESK_BINARY;
        std::string run = "cd " + Quote(root) + " && script -q -f -c " + Quote(vesk) + " " +
                          Quote(root + "/typescript") + "; echo $? > " + Quote(root + "/ended");
        if (c.Where.Tmux) {
            WriteFile(dir_.Path() / "inner.sh", run + "\n");
            WriteFile(dir_.Path() / "tmux.conf",
                      std::string(c.Where.Passthrough ? "set -g allow-passthrough on\n" : ""));
            run = "tmux -S " + Quote(Socket().string()) + " -f " + Quote(root + "/tmux.conf") +
                  " new-session " + Quote("sh " + root + "/inner.sh");
        }
        const std::string command = "stty size > " + Quote(root + "/size") + "; " + run;
        window_ = std::make_unique<TerminalWindow>(
            display_, c.Where.Terminal(), dir_.Path(), c.Where.Options, command,
            std::vector<std::string>{"LC_ALL=C.UTF-8"}, dir_.Path() / "terminal.log");
        ASSERT_TRUE(window_->Found()) << "no terminal window";
        XShot shot;
        ASSERT_TRUE(window_->WaitFor([](const XShot& s) { return DistinctColours(s) >= 4; }, shot))
            << "vesk's screen never came";
        std::istringstream size(ReadWhole(dir_.Path() / "size"));
        size >> rows_ >> columns_;
        ASSERT_GT(columns_, 0);
        cell_ = {shot.Width / columns_, shot.Height / rows_};
        // kitty puts what its cells leave of the window on both sides.
        if (Kitty())
            origin_ = {(shot.Width + 1 - columns_ * cell_.Width) / 2,
                       (shot.Height + 1 - rows_ * cell_.Height) / 2};
        paneRows_ = c.Where.Tmux ? rows_ - 1 : rows_;  // tmux's status line below the pane
        if (c.Where.Tmux) {
            // tmux's status line comes first; VESK's desktop after.
            const auto end = std::chrono::steady_clock::now() + 20s;
            bool started = false;
            while (!started && std::chrono::steady_clock::now() < end) {
                for (const std::string& row : PaneText())
                    started |= row.find("8 drawings") != std::string::npos;
                if (!started)
                    std::this_thread::sleep_for(200ms);
            }
            ASSERT_TRUE(started) << "VESK did not start inside tmux";
        }
        std::this_thread::sleep_for(1s);
    }

    // Waits until two dumps in a row are the same and differ from before.
    XShot Settled(const XShot& before) {
        XShot shot, last;
        window_->WaitFor(
            [&](const XShot& s) {
                const bool done = s.Rgb == last.Rgb && s.Rgb != before.Rgb;
                last = s;
                return done;
            },
            shot, 20s);
        return shot;
    }

    // VESK_E2E_SHOTS=DIR keeps each dump there, for a person to look at.
    void KeepShot(const XShot& shot, const std::string& name) const {
        const char* dir = std::getenv("VESK_E2E_SHOTS");
        if (dir == nullptr || *dir == '\0')
            return;
        std::ofstream out(std::string(dir) + "/" + CaseName({GetParam(), 0}) + "-" + name + ".ppm",
                          std::ios::binary);
        out << "P6\n" << shot.Width << " " << shot.Height << "\n255\n";
        out.write(reinterpret_cast<const char*>(shot.Rgb.data()),
                  static_cast<std::streamsize>(shot.Rgb.size()));
    }

    bool Kitty() const { return std::string(GetParam().Where.Terminal().Name) == "kitty"; }

    vga::PictureWindow PictureWindow() const {
        vga::PictureWindow window{columns_, paneRows_ - 1, cell_};
        if (!Kitty())
            window.Limit = {1000, 1000};
        return window;
    }

    // The pane's text as the terminal shows it: from tmux, or from what VESK wrote since its
    // last clear to black (the picture screen's).
    std::vector<std::string> PaneText() const {
        std::vector<std::string> rows;
        if (GetParam().Where.Tmux) {
            FILE* pipe =
                popen(("tmux -S " + Quote(Socket().string()) + " capture-pane -p").c_str(), "r");
            std::string text;
            char buffer[4096];
            for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                text.append(buffer, n);
            if (pipe)
                pclose(pipe);
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                rows.push_back(line);
            return rows;
        }
        const std::string bytes = ReadWhole(dir_.Path() / "typescript");
        const size_t at = bytes.rfind("\x1b[0;40m\x1b[2J");
        vga_test::CellScreen screen(columns_, paneRows_);
        screen.Feed(std::string_view(bytes).substr(at == std::string::npos ? 0 : at));
        for (int row = 0; row < paneRows_; ++row)
            rows.push_back(screen.Row(row));
        return rows;
    }

    std::string Shown(const std::string& text) const {
        return GetParam().Utf8 ? text : InAscii(text);
    }

    // Each of the drawing's facts somewhere on the screen's text; what is missing.
    std::string MissingFacts(const Drawing& d, const std::vector<std::string>& rows) const {
        std::string screen;
        for (const std::string& row : rows)
            screen += row + "\n";
        std::string missing;
        for (const std::string& fact :
             {"Number:   " + std::to_string(d.Number), "Client:   " + Shown(d.Client),
              "Product:  " + Shown(d.Product), "Salesman: " + Shown(d.Salesman),
              "Comments: " + Shown(d.Comments), std::string("Press a key to continue"), d.Kind})
            if (screen.find(fact) == std::string::npos)
                missing += "no \"" + fact + "\" in the text\n";
        return missing.empty() ? missing : missing + screen;
    }

    // A pixel of the window's cells, counted from the first cell's corner.
    XShot::Pixel At(const XShot& shot, int x, int y) const {
        return shot.At(origin_.Width + x, origin_.Height + y);
    }

    // What is wrong with the preview on the screen; empty when nothing.
    std::string PreviewProblems(const Drawing& d, const XShot& shot) const {
        std::ostringstream problems;
        const auto preview = previews::ReadPreviewFile(d.File.string());
        if (!preview)
            return "no preview read";
        const vga::BesideLayout layout =
            vga::PlaceBeside(PictureWindow(), {preview->Width, preview->Height}, {60, 9});
        const vga::Size2 size = layout.Picture.Fit.Size;
        if (size.Width == 0)
            return "no room for the picture";
        const vga::RgbImage expected = size.Width == preview->Width
                                           ? *preview
                                           : vga::ScaleImage(*preview, size.Width, size.Height);
        // Whole, in its own colours, where the layout puts it. Sixel rounds them to percents,
        // and has 256 of them at most: a picture with more is shown in 256 chosen from it.
        std::vector<vga::Rgb> colours;
        for (const vga::Rgb c : expected.Pixels)
            if (colours.size() <= 256 &&
                std::find(colours.begin(), colours.end(), c) == colours.end())
                colours.push_back(c);
        const int tolerance = Kitty() ? 2 : colours.size() > 256 ? 64 : 6;
        const int left = layout.Picture.Column * cell_.Width,
                  top = layout.Picture.Row * cell_.Height;
        int wrong = 0;
        for (int y = 0; y < size.Height; ++y)
            for (int x = 0; x < size.Width; ++x)
                wrong += !Close(At(shot, left + x, top + y), expected.At(x, y), tolerance);
        if (wrong > 0)
            problems << wrong << " pixels of the " << size.Width << "x" << size.Height
                     << " picture at " << left << "," << top << " are not its own\n";
        // The facts, the terminal's text, in their cells beside or below it.
        const std::vector<std::string> rows = PaneText();
        problems << MissingFacts(d, rows);
        const std::string client = "Client:   " + Shown(d.Client);
        const size_t row = static_cast<size_t>(layout.TextRow + 3);
        const size_t at = row < rows.size() ? rows[row].find(client) : std::string::npos;
        if (at == std::string::npos || ColumnOf(rows[row], at) != layout.TextColumn + 5)
            problems << "the client is not in row " << row << ", column " << layout.TextColumn + 5
                     << "\n";
        return problems.str();
    }

    std::string SlideProblems(const Drawing& d, const XShot& shot) const {
        std::ostringstream problems;
        const vga::IndexedImage& screen = slideScreens_.at(d.Name);
        const vga::PicturePlace place = vga::PlaceScreen(PictureWindow());
        const int left = place.Column * cell_.Width, top = place.Row * cell_.Height;
        const vga::Size2 size = place.Fit.Size;
        // Centred, to the cell.
        const int right = columns_ * cell_.Width - left - size.Width;
        const int bottom = (paneRows_ - 1) * cell_.Height - top - size.Height;
        if (std::abs(left - right) > cell_.Width || std::abs(top - bottom) > cell_.Height)
            problems << "not centred: margins " << left << ", " << right << ", " << top << ", "
                     << bottom << "\n";
        if (place.Fit.Factor > 0) {
            // The DOS screen enlarged: its facts in the PC's font, pixel for pixel.
            const int k = place.Fit.Factor;
            int wrong = 0;
            for (int y = 0; y < size.Height; ++y)
                for (int x = 0; x < size.Width; ++x)
                    wrong += Nearest16(At(shot, left + x, top + y)) != screen.At(x / k, y / k);
            if (wrong > 0)
                problems << wrong << " pixels differ from the screen " << k << " times at " << left
                         << "," << top << "\n";
            return problems.str();
        }
        // Shrunk: the facts as text, nothing of the slide's own colours under them or outside
        // the picture, and the slide there.
        const std::vector<std::string> rows = PaneText();
        problems << MissingFacts(d, rows);
        int factsTop = -1, factsLeft = -1;
        for (int row = 0; row < static_cast<int>(rows.size()) && factsTop < 0; ++row) {
            const size_t at = rows[row].find("Number:");
            if (at != std::string::npos) {
                factsTop = row - 2;
                factsLeft = ColumnOf(rows[row], at) - 5;
            }
        }
        if (factsTop < 0)
            return problems.str() + "no facts\n";
        std::vector<uint8_t> colours;  // the slide's: every colour of its screen below the facts
        for (int y = 16 * 16; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (screen.At(x, y) != 0 &&
                    std::find(colours.begin(), colours.end(), screen.At(x, y)) == colours.end())
                    colours.push_back(screen.At(x, y));
        int inPicture = 0, underFacts = 0, outside = 0;
        for (int y = 0; y < paneRows_ * cell_.Height; ++y) {
            for (int x = 0; x < columns_ * cell_.Width; ++x) {
                bool slide = false;
                for (const uint8_t c : colours)
                    slide |= Close(At(shot, x, y), vga::StandardPalette()[c], 24);
                if (!slide)
                    continue;
                const int row = y / cell_.Height, column = x / cell_.Width;
                if (row >= factsTop && row < factsTop + 16 && column >= factsLeft &&
                    column < factsLeft + 60)
                    ++underFacts;
                else if (x >= left && x < left + size.Width && y >= top && y < top + size.Height)
                    ++inPicture;
                else
                    ++outside;
            }
        }
        if (inPicture < 20 || underFacts > 0 || outside > 0)
            problems << "slide pixels: " << inPicture << " in the picture, " << underFacts
                     << " under the facts, " << outside << " outside\n";
        return problems.str();
    }

    // Symbols inside tmux without passthrough: the facts as text, symbols only outside them.
    std::string SymbolProblems(const Drawing& d) const {
        const std::vector<std::string> rows = PaneText();
        std::string problems = MissingFacts(d, rows);
        int symbols = 0;
        for (const std::string& row : rows)
            for (size_t at = row.find("\xe2\x96"); at != std::string::npos;
                 at = row.find("\xe2\x96", at + 1))
                ++symbols;
        if (symbols < 10)
            problems += "no picture in symbols\n";
        for (const std::string& row : rows) {
            for (const char* fact : {"Client:", "Product:", "Salesman:", "Comments:"}) {
                const size_t at = row.find(fact);
                // Nothing of the picture on the fact's row after its start.
                if (at != std::string::npos && (row.find("\xe2\x96\x80", at) != std::string::npos ||
                                                row.find("\xe2\x96\x84", at) != std::string::npos))
                    problems += "a symbol among the facts: " + row + "\n";
            }
        }
        return problems;
    }

    // Checks the dump until the check finds nothing wrong or 15 seconds have passed.
    void Expect(const std::function<std::string(const XShot&)>& problemsIn, XShot shot,
                const std::string& name) {
        std::string problems = problemsIn(shot);
        for (const auto end = std::chrono::steady_clock::now() + 15s;
             !problems.empty() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(500ms);
            shot = window_->Shot();
            problems = problemsIn(shot);
        }
        KeepShot(shot, name);
        if (!problems.empty()) {
            if (const char* dir = std::getenv("VESK_E2E_SHOTS"))
                std::filesystem::copy_file(
                    dir_.Path() / "typescript",
                    std::string(dir) + "/" + CaseName({GetParam(), 0}) + "-" + name + ".typescript",
                    std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_EQ(problems, "") << name;
    }

    void ShowEveryDrawing() {
        for (const Drawing& d : drawings_) {
            SCOPED_TRACE(d.Name);
            window_->Key("F10");
            window_->Key("Down");
            window_->Key("d");
            std::this_thread::sleep_for(800ms);
            window_->Type(d.Name);
            std::this_thread::sleep_for(300ms);
            const XShot chooser = window_->Shot();
            window_->Key("Return");
            const XShot shot = Settled(chooser);
            const bool slide = slideScreens_.count(d.Name) > 0;
            const bool preview = previews::ReadPreviewFile(d.File.string()).has_value();
            if (GetParam().Where.Tmux && !GetParam().Where.Passthrough) {
                if (!GetParam().Utf8) {
                    Expect(
                        [this](const XShot&) {
                            const std::vector<std::string> rows = PaneText();
                            return rows.empty() ||
                                           rows.back().find("No picture") == std::string::npos
                                       ? std::string("no reason on the status line")
                                       : std::string();
                        },
                        shot, d.Name);
                } else if (slide || preview) {
                    Expect([&](const XShot&) { return SymbolProblems(d); }, shot, d.Name);
                }
            } else if (slide) {
                Expect([&](const XShot& s) { return SlideProblems(d, s); }, shot, d.Name);
                ++slides_;
            } else if (preview) {
                Expect([&](const XShot& s) { return PreviewProblems(d, s); }, shot, d.Name);
                ++previews_;
            }
            // A key ends a picture; the information box wants Esc. Then Esc ends the chooser.
            const bool box =
                !(slide || preview) ||
                (GetParam().Where.Tmux && !GetParam().Where.Passthrough && !GetParam().Utf8);
            window_->Key(box ? "Escape" : "x");
            Settled(shot);
            window_->Key("Escape");
            std::this_thread::sleep_for(500ms);
        }
    }

    const std::filesystem::path office_ = VESK_EXAMPLES "/office";
    TTempDir dir_;
    XDisplay display_;
    std::unique_ptr<TerminalWindow> window_;
    std::vector<Drawing> drawings_;
    std::map<std::string, vga::IndexedImage> slideScreens_;
    int columns_ = 0, rows_ = 0, paneRows_ = 0;
    int slides_ = 0, previews_ = 0;  // pictures checked
    vga::Size2 cell_;
    vga::Size2 origin_;  // the first cell's corner in the dump
};

TEST_P(PicturesEndToEnd, EveryDrawingIsShownWholeWithItsFactsReadable) {
    StartTerminal();
    ShowEveryDrawing();
    if (!GetParam().Where.Tmux || GetParam().Where.Passthrough) {
        EXPECT_EQ(slides_, 2);
        EXPECT_EQ(previews_, 5);
    }
    window_->Key("alt+x");
    for (int i = 0; i < 100 && !std::filesystem::exists(dir_.Path() / "ended"); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "ended")) << "Alt-X did not end VESK";
    if (!GetParam().Utf8) {
        const std::string bytes = ReadWhole(dir_.Path() / "typescript");
        ASSERT_GT(bytes.size(), 1000u);
        for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80)
                << "byte " << i << " of what VESK wrote";
    }
}

// Inside tmux the picture goes out of sight with its pane, comes back with it (tmux drew the
// pane without it: VESK sends it again) and goes when a key returns to the text screen.
class PicturesThroughTmux : public PicturesEndToEnd {};

TEST_P(PicturesThroughTmux, ThePictureComesBackWithItsPaneAndGoesWithTheKey) {
    StartTerminal();
    const auto hall = std::find_if(drawings_.begin(), drawings_.end(),
                                   [](const Drawing& d) { return d.Name == "hall.dwg"; });
    ASSERT_NE(hall, drawings_.end());
    window_->Key("F10");
    window_->Key("Down");
    window_->Key("d");
    std::this_thread::sleep_for(800ms);
    window_->Type(hall->Name);
    std::this_thread::sleep_for(300ms);
    const XShot chooser = window_->Shot();
    window_->Key("Return");
    XShot shot = Settled(chooser);
    Expect([&](const XShot& s) { return PreviewProblems(*hall, s); }, shot, "shown");

    const std::string tmux = "tmux -S " + Quote(Socket().string()) + " ";
    ASSERT_EQ(std::system((tmux + "new-window -d && " + tmux + "select-window -t :1").c_str()), 0);
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(std::system((tmux + "select-window -t :0").c_str()), 0);
    Expect([&](const XShot& s) { return PreviewProblems(*hall, s); }, window_->Shot(), "back");

    window_->Key("x");
    // The hall's dark grey background: none of it left on the text screen.
    const vga::Rgb background{33, 40, 48};
    Expect(
        [&](const XShot& s) {
            int left = 0;
            for (int y = 0; y < s.Height; ++y)
                for (int x = 0; x < s.Width; ++x)
                    left += Close(s.At(x, y), background, 3);
            return left == 0 ? std::string()
                             : std::to_string(left) + " pixels of the picture left behind";
        },
        window_->Shot(), "left");
    window_->Key("Escape");
    window_->Key("alt+x");
}

// xterm's default font is 6 x 13; mlterm opens at 80 x 24, kitty at 640 x 400 pixels.
const Place kPlaces[] = {
    {"Xterm80x25", Xterm, {"-ti", "vt340"}},
    {"Xterm100x32", Xterm, {"-ti", "vt340", "-geometry", "100x32"}},
    {"Xterm120x40", Xterm, {"-ti", "vt340", "-geometry", "120x40"}},
    {"MltermDefault", Mlterm, {"--geometry=80x24"}},
    {"KittyDefault", Kitty, {"-o", "initial_window_width=640", "-o", "initial_window_height=400"}},
    {"TmuxInXterm", Xterm, {"-ti", "vt340"}, true},
    {"TmuxInKitty",
     Kitty,
     {"-o", "initial_window_width=640", "-o", "initial_window_height=400"},
     true},
    {"TmuxWithoutPassthrough", Xterm, {"-ti", "vt340", "-geometry", "100x32"}, true, false},
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Place& place : kPlaces)
        for (const bool utf8 : {true, false})
            cases.push_back({place, utf8});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PicturesEndToEnd, ::testing::ValuesIn(Cases()), CaseName);
std::vector<Case> ThroughTmux() {
    std::vector<Case> cases;
    for (const Place& place : kPlaces)
        if (place.Tmux && place.Passthrough)
            cases.push_back({place, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tmux, PicturesThroughTmux, ::testing::ValuesIn(ThroughTmux()), CaseName);

}  // namespace
