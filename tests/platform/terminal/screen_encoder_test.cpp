#include "platform/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "text/cp437.h"
#include "text/printable.h"

using term::AttributeSgr;
using term::TColorMode;
using term::TScreenEncoder;

namespace {

// The text an output shows once its CSI sequences are taken out.
std::string WithoutCsi(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            i += 2;
            while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E))
                ++i;
            continue;
        }
        text += bytes[i];
    }
    return text;
}

void Put(TScreenBuffer& screen, int x, int y, std::string_view text, uint8_t attr) {
    for (char c : text)
        screen.At(x++, y) = {static_cast<uint8_t>(c), attr};
}

// A screen like the program's: desktop, a dialog with a frame, an input line, buttons.
TScreenBuffer DialogScreen() {
    TScreenBuffer screen(80, 25);
    for (auto& cell : screen.Cells())
        cell = {0xB1, 0x71};
    for (int y = 5; y < 18; ++y)
        for (int x = 10; x < 70; ++x)
            screen.At(x, y) = {' ', 0x70};
    for (int x = 11; x < 69; ++x)
        screen.At(x, 5) = {0xCD, 0x7F};
    Put(screen, 36, 5, " Find ", 0x7F);
    Put(screen, 12, 8, "~N~ame", 0x70);
    Put(screen, 20, 8, std::string(40, ' '), 0x1F);
    Put(screen, 20, 8, "drawing", 0x1F);
    Put(screen, 30, 14, "   OK   ", 0x2F);
    Put(screen, 45, 14, " Cancel ", 0x20);
    return screen;
}

}  // namespace

TEST(ScreenEncoder, AttributesForEachColourDepth) {
    struct Case {
        TColorMode mode;
        uint8_t attr;
        const char* sgr;
    } cases[] = {
        {TColorMode::Colors16, 0x07, "\x1b[0;37;40m"},   // grey on black
        {TColorMode::Colors16, 0x1F, "\x1b[0;97;44m"},   // white on blue
        {TColorMode::Colors16, 0x4E, "\x1b[0;93;41m"},   // yellow on red
        {TColorMode::Colors16, 0x30, "\x1b[0;30;46m"},   // black on cyan
        {TColorMode::Colors16, 0x25, "\x1b[0;35;42m"},   // magenta on green
        {TColorMode::Colors16, 0x06, "\x1b[0;33;40m"},   // brown
        {TColorMode::Colors16, 0x08, "\x1b[0;90;40m"},   // dark grey
        {TColorMode::Colors16, 0x8F, "\x1b[0;97;100m"},  // bit 7: bright background
        {TColorMode::Colors16, 0xE1, "\x1b[0;34;103m"},
        {TColorMode::Colors8, 0x07, "\x1b[0;37;40m"},
        {TColorMode::Colors8, 0x1F, "\x1b[0;1;37;44m"},  // bright as bold
        {TColorMode::Colors8, 0x8F, "\x1b[0;1;37;40m"},  // no bright backgrounds
        {TColorMode::Colors8, 0x3B, "\x1b[0;1;36;46m"},
        {TColorMode::Mono, 0x07, "\x1b[0m"},
        {TColorMode::Mono, 0x0F, "\x1b[0;1m"},
        {TColorMode::Mono, 0x70, "\x1b[0;7m"},  // a coloured background shows reversed
        {TColorMode::Mono, 0x1F, "\x1b[0;1;7m"},
        {TColorMode::Mono, 0x80, "\x1b[0m"},
        // The PC's own values; a reset and two of them would be eleven parameters.
        {TColorMode::Direct, 0x7F, "\x1b[0;38;2;255;255;255m\x1b[48;2;170;170;170m"},
        {TColorMode::Direct, 0x1E, "\x1b[0;38;2;255;255;85m\x1b[48;2;0;0;170m"},
        {TColorMode::Direct, 0x06, "\x1b[0;38;2;170;85;0m\x1b[48;2;0;0;0m"},  // brown
        {TColorMode::Direct, 0x8F, "\x1b[0;38;2;255;255;255m\x1b[48;2;85;85;85m"},
        {TColorMode::Colors256, 0x7F, "\x1b[0;38;5;231;48;5;248m"},
        {TColorMode::Colors256, 0x1F, "\x1b[0;38;5;231;48;5;19m"},
        {TColorMode::Colors256, 0x08, "\x1b[0;38;5;240;48;5;16m"},  // a shadow, no bold
        {TColorMode::Colors256, 0xE1, "\x1b[0;38;5;19;48;5;227m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(AttributeSgr(c.attr, c.mode)), Printable(c.sgr))
            << "mode " << static_cast<int>(c.mode) << " attr " << std::hex << int(c.attr);
}

TEST(ScreenEncoder, SendsOnlyWhatChanged) {
    TScreenEncoder encoder(TColorMode::Colors16);
    TScreenBuffer screen(4, 2);
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 0}, false)),
              Printable("\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m    \x1b[2H    "));
    EXPECT_EQ(encoder.Update(screen, {0, 0}, false), "");

    screen.At(1, 0) = {'X', 0x1F};
    EXPECT_EQ(Printable(encoder.Update(screen, {2, 0}, true)),
              Printable("\x1b[1;2H\x1b[97;44mX\x1b[?25h"));
    // Only the caret moves.
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 1}, true)), Printable("\x1b[2H"));
    // A change while the caret shows hides it during the drawing.
    screen.At(3, 1) = {'Y', 0x1E};
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 1}, true)),
              Printable("\x1b[?25l\x1b[3C\x1b[93mY\x1b[2H\x1b[?25h"));
    EXPECT_EQ(Printable(encoder.Update(screen, {9, 9}, true)), Printable("\x1b[?25l"));
}

TEST(ScreenEncoder, ShortCursorMovesAndAttributeSteps) {
    TScreenEncoder encoder(TColorMode::Colors16);
    TScreenBuffer screen(20, 3);
    encoder.Update(screen, {0, 0}, false);
    // Two changes one cell apart: the cell between is sent again, cheaper than a move.
    screen.At(2, 1) = {'a', 0x07};
    screen.At(4, 1) = {'b', 0x07};
    // Far apart on one row: a forward move.
    screen.At(15, 1) = {'c', 0x07};
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 0}, false)), Printable("\x1b[2;3Ha b\x1b[10Cc"));

    // Neighbouring cells in different colours change only the part that differs.
    Put(screen, 0, 2, "ABCD", 0x1F);
    screen.At(1, 2).Attr = 0x1E;
    screen.At(2, 2).Attr = 0x71;
    screen.At(3, 2).Attr = 0x79;
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 0}, false)),
              Printable("\x1b[3H\x1b[97;44mA\x1b[93mB\x1b[34;47mC\x1b[94mD"));

    // After the last column the position is unknown, so the next cell is placed absolutely.
    screen.At(19, 0) = {'e', 0x07};
    screen.At(0, 1) = {'f', 0x07};
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 0}, false)),
              Printable("\x1b[1;20H\x1b[37;40me\x1b[2Hf"));
}

// In direct colour too a neighbour changes only what differs, and a whole screen never sends an
// SGR of more parameters than mlterm reads.
TEST(ScreenEncoder, DirectColourStepsAndShortSequences) {
    TScreenEncoder encoder(TColorMode::Direct);
    TScreenBuffer screen(20, 3);
    encoder.Update(screen, {0, 0}, false);
    Put(screen, 0, 2, "ABC", 0x1F);
    screen.At(1, 2).Attr = 0x1E;
    screen.At(2, 2).Attr = 0x7E;
    EXPECT_EQ(Printable(encoder.Update(screen, {0, 0}, false)),
              Printable("\x1b[3H\x1b[38;2;255;255;255;48;2;0;0;170mA\x1b[38;2;255;255;85mB"
                        "\x1b[48;2;170;170;170mC"));

    for (TColorMode mode : {TColorMode::Direct, TColorMode::Colors256}) {
        TScreenEncoder fresh(mode);
        const std::string all = fresh.Update(DialogScreen(), {0, 0}, false);
        for (size_t at = all.find("\x1b["); at != std::string::npos;
             at = all.find("\x1b[", at + 1)) {
            const size_t end = all.find_first_of(
                "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
            ASSERT_NE(end, std::string::npos);
            if (all[end] != 'm')
                continue;
            const std::string params = all.substr(at + 2, end - at - 2);
            EXPECT_LE(std::count(params.begin(), params.end(), ';') + 1, 10) << Printable(params);
        }
    }
}

TEST(ScreenEncoder, EveryCodeShowsAsItsUnicodeGlyph) {
    TScreenEncoder encoder(TColorMode::Colors16);
    TScreenBuffer screen(16, 16);
    std::string expected;
    for (int code = 0; code < 256; ++code) {
        screen.At(code % 16, code / 16).Char = static_cast<uint8_t>(code);
        const std::string one(1, static_cast<char>(code));
        expected += code == 0 ? std::string(" ") : Cp437ToUtf8(one, true);
    }
    const std::string text = WithoutCsi(encoder.Update(screen, {0, 0}, false));
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("\xE2\x95\x94"), std::string::npos);  // 201, double corner
    EXPECT_NE(text.find("\xE2\x96\x93"), std::string::npos);  // 178, dark shade
    EXPECT_NE(text.find("\xE2\x98\xBA"), std::string::npos);  // 1, the smiley
    EXPECT_EQ(text.find_first_of(std::string("\x00\x07\x08\x0A\x0D", 5)), std::string::npos);
}

TEST(ScreenEncoder, TypingOneCharacterSendsFewBytes) {
    for (TColorMode mode : {TColorMode::Colors16, TColorMode::Colors8, TColorMode::Mono,
                            TColorMode::Colors256, TColorMode::Direct}) {
        TScreenEncoder encoder(mode);
        TScreenBuffer screen = DialogScreen();
        const size_t full = encoder.Update(screen, {27, 8}, true).size();
        EXPECT_GT(full, 4000u);

        screen.At(27, 8).Char = 's';  // "drawings", caret one further
        const std::string typed = encoder.Update(screen, {28, 8}, true);
        EXPECT_LE(typed.size(), 100u) << Printable(typed);
        EXPECT_NE(typed.find('s'), std::string::npos);

        // Typing in the middle shifts the rest of the text along.
        Put(screen, 22, 8, "Xawings", 0x1F);
        const std::string inserted = encoder.Update(screen, {23, 8}, true);
        EXPECT_LE(inserted.size(), 100u) << Printable(inserted);
    }
}

TEST(ScreenEncoder, InvalidateAndResizeRedrawEverything) {
    TScreenEncoder encoder(TColorMode::Colors16);
    TScreenBuffer screen = DialogScreen();
    const std::string first = encoder.Update(screen, {0, 0}, false);
    encoder.Invalidate();
    const std::string again = encoder.Update(screen, {0, 0}, false);
    EXPECT_EQ(WithoutCsi(again), WithoutCsi(first));
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos);

    TScreenBuffer smaller(40, 10);
    const std::string resized = encoder.Update(smaller, {0, 0}, false);
    EXPECT_EQ(WithoutCsi(resized), std::string(400, ' '));

    // After someone else wrote, the next change is placed and coloured from scratch.
    encoder.ForgetCursor();
    smaller.At(1, 0).Char = 'z';
    EXPECT_EQ(Printable(encoder.Update(smaller, {0, 0}, false)),
              Printable("\x1b[?25l\x1b[1;2H\x1b[0;37;40mz"));
}

TEST(ScreenEncoder, ScreensOfAnotherSizeAreFittedToTheTerminal) {
    TScreenBuffer screen(6, 2);
    Put(screen, 0, 0, "abcdef", 0x1F);
    Put(screen, 0, 1, "ghijkl", 0x1F);
    const TScreenBuffer smaller = term::FitToSize(screen, {4, 3});
    ASSERT_EQ(smaller.Size(), (TPoint{4, 3}));
    EXPECT_EQ(smaller.RowText(0), "abcd");
    EXPECT_EQ(smaller.RowText(1), "ghij");
    EXPECT_EQ(smaller.RowText(2), "    ");
    EXPECT_EQ(smaller.At(3, 1).Attr, 0x1F);
    EXPECT_EQ(smaller.At(3, 2).Attr, 0x07);
    EXPECT_EQ(term::FitToSize(screen, {0, 0}).Cells().size(), 0u);
}

namespace {

// ISO-8859-1: every character below 256 is its own byte.
std::string Latin1(char32_t cp) {
    return cp < 0x100 ? std::string(1, static_cast<char>(cp)) : std::string();
}
std::string AsciiOnly(char32_t) {
    return {};
}

constexpr std::string_view kXtermPairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

}  // namespace

// What a dialog's frame, the desktop's shade and accented text become where the locale cannot
// show them, with and without the terminal's line-drawing set.
TEST(ScreenEncoder, NarrowLocalesGetLineDrawingOrAsciiStandIns) {
    const struct {
        const char* what;
        term::TCharset charset;
        std::string text;  // the row below, as sent
    } cases[] = {
        {"Latin-1 with line drawing", term::NarrowCharset(Latin1, kXtermPairs, "\x1b(0", "\x1b(B"),
         "\x1b(0lqqk\x1b(B \xE4\xE9\xB1 \x1b(0a\x1b(B# ?"},
        {"ASCII with line drawing", term::NarrowCharset(AsciiOnly, kXtermPairs, "\x1b(0", "\x1b(B"),
         "\x1b(0lqqk\x1b(B ??\x1b(0g\x1b(B \x1b(0a\x1b(B# ?"},
        {"ASCII without", term::NarrowCharset(AsciiOnly, "", "", ""), "+--+ ??+ :# ?"},
        {"a set that lacks some", term::NarrowCharset(AsciiOnly, "qqxx", "\x1b(0", "\x1b(B"),
         "+\x1b(0qq\x1b(B+ ??+ :# ?"},
    };
    // Double corner, double line, single line, single corner; a-umlaut, e-acute, plus-minus;
    // medium shade, full block (xterm has none in its set); the smiley.
    const uint8_t row[] = {0xC9, 0xCD, 0xC4, 0xBF, ' ', 0x84, 0x82,
                           0xF1, ' ',  0xB1, 0xDB, ' ', 0x01};
    for (const auto& c : cases) {
        TScreenEncoder encoder(TColorMode::Colors16, c.charset);
        TScreenBuffer screen(static_cast<int>(sizeof row), 1);
        for (size_t i = 0; i < sizeof row; ++i)
            screen.At(static_cast<int>(i), 0) = {row[i], 0x07};
        const std::string sent = WithoutCsi(encoder.Update(screen, {0, 0}, false));
        EXPECT_EQ(Printable(sent), Printable(c.text)) << c.what;
        // Someone else's bytes after ours find the terminal in its ordinary set.
        EXPECT_FALSE(sent.ends_with("\x1b(0")) << c.what;
        // Only the changed cell is sent again, switched in and out.
        screen.At(2, 0).Char = 0xB3;
        const std::string again = WithoutCsi(encoder.Update(screen, {0, 0}, false));
        EXPECT_EQ(again.find_first_of("x|"),
                  again.size() - (c.charset.Glyphs[0xB3].LineDrawing ? 4 : 1))
            << c.what << ": " << Printable(again);
    }
}

TEST(ScreenEncoder, Utf8CharsetIsTheDefault) {
    const term::TCharset utf8 = term::Utf8Charset();
    EXPECT_EQ(utf8.Glyphs[0xC9].Bytes, "\xE2\x95\x94");
    EXPECT_FALSE(utf8.Glyphs[0xC9].LineDrawing);
    EXPECT_EQ(utf8.Glyphs['A'].Bytes, "A");
}

// Sixteen colours where the terminal has its own bright ones, also when terminfo's entry
// for TERM says eight (xterm and mlterm run as TERM=xterm); bold only where it has eight.
TEST(ScreenEncoder, ColourCountForEachTerminal) {
    const struct {
        const char* term;
        const char* colorTerm;
        int terminfo;
        bool knownBright;
        int colors;
    } cases[] = {
        {"xterm", "", 8, true, 16},  // xterm or mlterm under TERM=xterm
        {"xterm", "", 8, false, 8},  // an unknown terminal claiming to be xterm
        {"xterm-256color", "", 256, false, 256},
        {"xterm-kitty", "", 256, false, 256},
        {"linux", "", 8, false, 8},
        {"vt100", "", -1, false, 8},          // no colours field: the usual ANSI eight
        {"nothing-known", "", -1, true, 16},  // no entry at all
        {"vt220", "", 2, true, 2},            // no colours: stays so
        {"dumb", "", -1, false, 2},
        {"", "", -1, false, 2},
        {"xterm", "truecolor", 8, false, 256},
        {"screen", "24bit", 8, false, 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(term::ColorCountFor(c.term, c.colorTerm, c.terminfo, c.knownBright), c.colors)
            << c.term << " " << c.colorTerm << " " << c.terminfo << " " << c.knownBright;
    // With sixteen, a window's shadow (dark grey) and bright text need no bold.
    EXPECT_EQ(AttributeSgr(0x08, term::ColorModeFor(16)), "\x1b[0;90;40m");
    EXPECT_EQ(AttributeSgr(0x08, term::ColorModeFor(8)), "\x1b[0;1;30;40m");
}
