// Pictures inside tmux: asking the terminal outside it, choosing from its answers, and sending
// pictures through tmux (or, for kitty 0.28 and later, as placeholder cells tmux keeps).

#include "platform/vga/tmux.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vga/cell_screen.h"
#include "platform/vga/fake_driver.h"
#include "platform/vga/presenter.h"

namespace {

using vga::GraphicsKind;
using vga_test::FakeDriver;

const std::string kTmuxOwn = "\x1b[?1;2c";
const std::string kXtermOuter =
    "\x1b[?2;0;1000;1000S\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;22c";
const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";

std::string KittyOuter(const std::string& version) {
    return kKittyOk + "\x1bP>|kitty(" + version + ")\x1b\\\x1b[?62;c";
}

// A frame 640 x 480 with a line across the middle.
vga::IndexedImage Frame() {
    vga::IndexedImage frame{640, 480, std::vector<uint8_t>(640 * 480), vga::StandardPalette()};
    for (int x = 0; x < 640; ++x)
        frame.Pixels[239 * 640 + x] = 10;
    return frame;
}

// The bytes outside every tmux wrapping, and the unwrapped contents of each wrapping.
struct Unwrapped {
    std::string plain;
    std::string passed;
};

Unwrapped Unwrap(const std::string& raw) {
    Unwrapped out;
    for (size_t i = 0; i < raw.size();) {
        if (raw.compare(i, 7, "\x1bPtmux;") == 0) {
            i += 7;
            for (; i < raw.size(); ++i) {
                if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '\x1b') {
                    out.passed += '\x1b';
                    ++i;
                } else if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '\\') {
                    i += 2;
                    break;
                } else {
                    out.passed += raw[i];
                }
            }
        } else {
            out.plain += raw[i++];
        }
    }
    return out;
}

}  // namespace

TEST(VgaTmux, WrapsEachSequenceWithItsEscapesDoubled) {
    EXPECT_EQ(vga::WrapForTmux("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
    EXPECT_EQ(vga::WrapForTmux("\x1b_Ga=q;AAAA\x1b\\"),
              "\x1bPtmux;\x1b\x1b_Ga=q;AAAA\x1b\x1b\\\x1b\\");
    // The questions for the outer terminal, one wrapping each, then tmux's own.
    const std::string request = vga::TmuxDetectionRequest();
    EXPECT_EQ(request, vga::WrapForTmux("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\") +
                           vga::WrapForTmux("\x1b[?2;4;0S") + vga::WrapForTmux("\x1b[>q") +
                           vga::WrapForTmux("\x1b[c") + "\x1b[c");
}

TEST(VgaTmux, TellsTheOuterTerminalFromTheAnswersTmuxPassesOn) {
    struct Case {
        const char* name;
        std::string reply;
        bool complete, answered;
        GraphicsKind kind;
        bool placeholders;
        const char* version;
    } cases[] = {
        {"xterm -ti vt340", kTmuxOwn + kXtermOuter, true, true, GraphicsKind::Sixel, false,
         "XTerm(379)"},
        {"kitty 0.26", kTmuxOwn + KittyOuter("0.26.5"), true, true, GraphicsKind::Kitty, false,
         "kitty(0.26.5)"},
        {"kitty 0.28", kTmuxOwn + KittyOuter("0.28.0"), true, true, GraphicsKind::Kitty, true,
         "kitty(0.28.0)"},
        {"kitty 1.0", kTmuxOwn + KittyOuter("1.0.2"), true, true, GraphicsKind::Kitty, true,
         "kitty(1.0.2)"},
        {"Ghostty", kTmuxOwn + kKittyOk + "\x1bP>|ghostty 1.1.3\x1b\\\x1b[?62;22c", true, true,
         GraphicsKind::Kitty, true, "ghostty 1.1.3"},
        // Only tmux's own answer: passthrough is off, or the outer terminal is silent.
        {"passthrough off", kTmuxOwn, false, false, GraphicsKind::None, false, ""},
        {"nothing", "", false, false, GraphicsKind::None, false, ""},
        // tmux's own answer says 4 nowhere in front of the outer one's.
        {"outer without graphics", kTmuxOwn + "\x1b[?64;1;2;6;9;15;18;21;22c", true, true,
         GraphicsKind::None, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vga::TmuxDetectionReplyComplete(c.reply), c.complete);
        const vga::TerminalAnswers outer = vga::OuterAnswersFromReply(c.reply);
        EXPECT_EQ(outer.Answered, c.answered);
        EXPECT_EQ(outer.Kind, c.kind);
        EXPECT_EQ(outer.Placeholders, c.placeholders);
        EXPECT_EQ(outer.Version, c.version);
    }
    EXPECT_EQ(vga::OuterAnswersFromReply(kTmuxOwn + kXtermOuter).SixelLimit,
              (vga::Size2{1000, 1000}));
    for (const char* version : {"kitty(0.27.1)", "kitty", "XTerm(379)", "kitty(0.x)", ""})
        EXPECT_FALSE(vga::HasPlaceholders(version)) << version;
}

// auto inside tmux: pixels through tmux where it passes them to a terminal that has them
// (kitty's placeholders where they exist and the locale is UTF-8), else symbols in UTF-8, else
// the facts in a box with the reason.
TEST(VgaTmux, ChoosesPixelsThroughTmuxThenSymbolsThenNothing) {
    struct Case {
        const char* name;
        std::string reply;
        bool utf8;
        GraphicsKind shown;
        bool through, placeholders, why;
    } cases[] = {
        {"xterm outside", kTmuxOwn + kXtermOuter, true, GraphicsKind::Sixel, true, false, false},
        {"kitty 0.26 outside", kTmuxOwn + KittyOuter("0.26.5"), true, GraphicsKind::Kitty, true,
         false, false},
        {"kitty 0.35 outside", kTmuxOwn + KittyOuter("0.35.2"), true, GraphicsKind::Kitty, true,
         true, false},
        {"kitty 0.35, no UTF-8: no placeholders", kTmuxOwn + KittyOuter("0.35.2"), false,
         GraphicsKind::Kitty, true, false, false},
        {"passthrough off", kTmuxOwn, true, GraphicsKind::Text, false, false, false},
        {"passthrough off, no UTF-8", kTmuxOwn, false, GraphicsKind::None, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vga::GraphicsEnvironment environment;
        environment.Tmux = true;
        environment.Utf8 = c.utf8;
        FakeDriver driver;
        driver.reply = c.reply;
        vga::StartDetection(driver, environment);
        EXPECT_EQ(driver.lastRequest, vga::TmuxDetectionRequest());
        EXPECT_LE(driver.lastTimeout, 2000);
        const vga::GraphicsFindings findings = vga::FindingsFromAnswers(driver, environment);
        // Only tmux answered at start: asked once more, and waited for half a second at most.
        EXPECT_EQ(driver.waitedQueries, c.reply == kTmuxOwn ? 1 : 0);
        if (driver.waitedQueries > 0) {
            EXPECT_EQ(driver.lastRequest, vga::TmuxDetectionRequest());
            EXPECT_LE(driver.lastTimeout, 500);
        }
        EXPECT_TRUE(findings.Tmux);
        EXPECT_EQ(findings.Passthrough, c.reply != kTmuxOwn);
        EXPECT_EQ(findings.Shown, c.shown);
        EXPECT_EQ(findings.ThroughTmux, c.through);
        EXPECT_EQ(findings.Placeholders, c.placeholders);
        EXPECT_EQ(!findings.Why.empty(), c.why) << findings.Why;
        EXPECT_EQ(vga::PresenterFor(driver, findings, environment) != nullptr,
                  c.shown != GraphicsKind::None);
    }
}

// VESK started with tmux: tmux took the outer terminal's first answers for its own. The second
// question, at the first picture, finds the terminal.
TEST(VgaTmux, AnswersLostAtStartAreAskedForAgainAtTheFirstPicture) {
    vga::GraphicsEnvironment environment;
    environment.Tmux = true;
    FakeDriver driver;
    driver.reply = kTmuxOwn;
    driver.secondReply = kTmuxOwn + kXtermOuter;
    vga::StartDetection(driver, environment);
    const vga::GraphicsFindings findings = vga::FindingsFromAnswers(driver, environment);
    EXPECT_EQ(driver.waitedQueries, 1);
    EXPECT_TRUE(findings.Passthrough);
    EXPECT_EQ(findings.Shown, GraphicsKind::Sixel);
    EXPECT_TRUE(findings.ThroughTmux);
    // Nothing at all at start (no tmux answer either): not asked again.
    FakeDriver silent;
    vga::StartDetection(silent, environment);
    EXPECT_EQ(vga::FindingsFromAnswers(silent, environment).Shown, GraphicsKind::Text);
    EXPECT_EQ(silent.waitedQueries, 0);
}

TEST(VgaTmux, ReadsWhereThePaneIsAndWhetherItIsInSight) {
    struct Case {
        const char* answer;
        std::optional<vga::TmuxPane> pane;
    } cases[] = {
        {"0 0 1 1\n", vga::TmuxPane{0, 0, true}},
        {"1 40 1 2\n", vga::TmuxPane{1, 40, true}},
        {"0 0 0 1\n", vga::TmuxPane{0, 0, false}},  // another window is the current one
        {"0 0 1 0\n", vga::TmuxPane{0, 0, false}},  // nobody attached
        {"", std::nullopt},
        {"0 0 1\n", std::nullopt},
        {"no server running", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vga::TmuxPaneFromAnswer(c.answer), c.pane) << c.answer;
}

// Through tmux: the picture and the move to its cell in the outer terminal go wrapped, the
// facts as ordinary text; the picture is sent again when the pane comes back into sight or
// moves, and a kitty picture is deleted on leaving.
TEST(VgaTmux, PicturesGoThroughTmuxAndComeBackWithThePane) {
    for (const bool kitty : {false, true}) {
        SCOPED_TRACE(kitty ? "kitty" : "sixel");
        FakeDriver driver;
        driver.size = {80, 25};
        driver.cell = {6, 13};
        vga::TmuxPane pane{1, 0, true};  // tmux's status line on top
        int asked = 0;
        vga::PresenterOptions options;
        options.ThroughTmux = true;
        options.Pane = [&] {
            ++asked;
            return std::optional<vga::TmuxPane>(pane);
        };
        auto presenter = kitty ? vga::MakeKittyPresenter(driver, options)
                               : vga::MakeSixelPresenter(driver, std::nullopt, options);
        vga::GraphicsText text;
        text.Put(2, 15, 1, 0, "Number:   42");
        presenter->Show(Frame(), text);
        const Unwrapped sent = Unwrap(driver.raw);
        // 416 x 312 from cell 0, 5 of the pane: row 1 of the outer window.
        EXPECT_NE(sent.passed.find(kitty ? "\x1b[2;6H\x1b_Ga=T" : "\x1b[2;6H\x1bP"),
                  std::string::npos)
            << sent.passed.substr(0, 40);
        EXPECT_EQ(sent.plain.find("\x1bP"), std::string::npos) << "no picture outside a wrapping";
        EXPECT_EQ(sent.plain.find("\x1b_G"), std::string::npos);
        vga_test::CellScreen screen(80, 25);
        screen.Feed(sent.plain);
        EXPECT_EQ(screen.Text(2, 20, 12), "Number:   42");

        EXPECT_FALSE(presenter->Stale()) << "asked again too soon";
        driver.milliseconds += 1000;
        EXPECT_FALSE(presenter->Stale()) << "nothing changed";
        pane.Visible = false;  // the user went to another window
        driver.milliseconds += 1000;
        EXPECT_FALSE(presenter->Stale());
        pane.Visible = true;  // and came back: tmux drew the pane without the picture
        driver.milliseconds += 1000;
        EXPECT_TRUE(presenter->Stale());
        driver.raw.clear();
        presenter->Show(Frame(), text);
        EXPECT_FALSE(presenter->Stale());
        pane.Top = 0;  // the status line went
        driver.milliseconds += 1000;
        EXPECT_TRUE(presenter->Stale());
        EXPECT_GE(asked, 6);

        driver.raw.clear();
        presenter->Leave();
        const Unwrapped left = Unwrap(driver.raw);
        EXPECT_EQ(left.passed.find("\x1b_Ga=d"), kitty ? 0u : std::string::npos);
        EXPECT_NE(left.plain.find("\x1b[2J"), std::string::npos);
    }
}

// kitty 0.28 and later through tmux: the picture goes through with a virtual placement, and
// the cells that show it are text for tmux to keep: U+10EEEE in the picture's colour, its row
// and column as combining marks.
TEST(VgaTmux, KittyPlaceholdersAreCellsTmuxKeeps) {
    FakeDriver driver;
    driver.size = {80, 25};
    driver.cell = {6, 13};
    vga::PresenterOptions options;
    options.ThroughTmux = true;
    options.Placeholders = true;
    int asked = 0;
    options.Pane = [&] {
        ++asked;
        return std::optional<vga::TmuxPane>(vga::TmuxPane{1, 0, true});
    };
    const auto presenter = vga::MakeKittyPresenter(driver, options);
    presenter->Show(Frame());
    const Unwrapped sent = Unwrap(driver.raw);
    // 416 x 312 at cell 0, 5: 70 columns and 24 rows of 6 x 13 (the last column partly).
    const size_t command = sent.passed.find("\x1b_Ga=T,f=100,q=2,C=1,U=1,i=");
    ASSERT_NE(command, std::string::npos);
    int id = 0, columns = 0, rows = 0;
    ASSERT_EQ(std::sscanf(sent.passed.c_str() + command,
                          "\x1b_Ga=T,f=100,q=2,C=1,U=1,i=%d,c=%d,r=%d", &id, &columns, &rows),
              3);
    EXPECT_EQ(columns, 70);
    EXPECT_EQ(rows, 24);
    EXPECT_GT(id, 0);
    EXPECT_LT(id, 256);
    const std::string colour = "\x1b[38;5;" + std::to_string(id) + "m";
    // Row 0: its first cell at column 5, row mark 0 (U+0305) and column mark 0; row 3's third
    // cell has row mark 3 (U+0310) and column mark 2 (U+030E).
    EXPECT_NE(sent.plain.find("\x1b[1;6H" + colour + "\xF4\x8E\xBB\xAE\xCC\x85\xCC\x85"),
              std::string::npos);
    const size_t row3 = sent.plain.find("\x1b[4;6H" + colour);
    ASSERT_NE(row3, std::string::npos);
    EXPECT_EQ(
        sent.plain.compare(row3 + 6 + colour.size() + 2 * 8, 8, "\xF4\x8E\xBB\xAE\xCC\x90\xCC\x8E"),
        0);
    size_t cells = 0;
    for (size_t at = sent.plain.find("\xF4\x8E\xBB\xAE"); at != std::string::npos;
         at = sent.plain.find("\xF4\x8E\xBB\xAE", at + 1))
        ++cells;
    EXPECT_EQ(cells, 70u * 24u);
    // tmux redraws them itself: nothing to ask, nothing to send again.
    driver.milliseconds += 5000;
    EXPECT_FALSE(presenter->Stale());
    EXPECT_EQ(asked, 0);
    driver.raw.clear();
    presenter->Leave();
    EXPECT_NE(Unwrap(driver.raw).passed.find("\x1b_Ga=d,d=I,i=" + std::to_string(id)),
              std::string::npos);
}
