#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/events.h"
#include "text/printable.h"

using namespace std::string_literals;
using term::TInputDecoder;

namespace {

// One decoded event, written so that a failing case prints readably.
std::string Show(const TEvent& e) {
    char text[64];
    switch (e.What) {
        case evKeyDown:
            std::snprintf(text, sizeof text, "key %04X/%X", e.KeyDown.KeyCode,
                          e.KeyDown.ControlKeyState);
            break;
        case evMouseDown:
        case evMouseUp:
        case evMouseMove:
            std::snprintf(text, sizeof text, "%s %d,%d b%d",
                          e.What == evMouseDown ? "down"
                          : e.What == evMouseUp ? "up"
                                                : "move",
                          e.Mouse.Where.x, e.Mouse.Where.y, e.Mouse.Buttons);
            break;
        default:
            std::snprintf(text, sizeof text, "what %X", e.What);
    }
    return text;
}

std::string Key(uint16_t code, uint16_t shifts = 0) {
    return Show(KeyEvent(code, shifts));
}

std::string Mouse(uint16_t what, int x, int y, uint8_t buttons) {
    return Show(MouseEvent(what, {x, y}, buttons));
}

std::vector<std::string> Drain(TInputDecoder& decoder) {
    std::vector<std::string> out;
    TEvent e;
    while (decoder.PopEvent(e))
        out.push_back(Show(e));
    return out;
}

// Decodes input whole, then again one byte at a time: both must give the same events.
std::vector<std::string> Decode(const std::string& input, bool expire = true,
                                bool eightBitAlt = false) {
    TInputDecoder whole;
    whole.SetEightBitAlt(eightBitAlt);
    whole.Feed(input);
    if (expire)
        whole.Expire();
    TInputDecoder split;
    split.SetEightBitAlt(eightBitAlt);
    for (char c : input)
        split.Feed(std::string(1, c));
    if (expire)
        split.Expire();
    const auto a = Drain(whole);
    EXPECT_EQ(a, Drain(split)) << "split reads differ";
    return a;
}

struct TCase {
    std::string input;
    std::vector<std::string> events;
};

void Check(const std::vector<TCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.input), c.events) << "input: " << Printable(c.input);
}

}  // namespace

TEST(InputDecoder, PlainKeysAndControls) {
    Check({
        {"a", {Key(0x1E61)}},
        {"A", {Key(0x1E41)}},
        {" ", {Key(kbSpace)}},
        {"1", {Key(0x0231)}},
        {"?", {Key(0x353F)}},
        {"\r", {Key(kbEnter)}},
        {"\n", {Key(kbEnter)}},
        {"\t", {Key(kbTab)}},
        {"\x7f", {Key(kbBack)}},
        {"\x08", {Key(kbBack)}},
        {"\x01", {Key(CtrlKey('A'), kbCtrlShift)}},
        {"\x03", {Key(0x2E03, kbCtrlShift)}},
        {"\x1a", {Key(CtrlKey('Z'), kbCtrlShift)}},
        {"\x00\x1c\x1f"s, {}},  // a literal with its length: the NUL is input too
    });
}

TEST(InputDecoder, Utf8BecomesCp437AndOthersAreDropped) {
    Check({
        {"\xC3\xBC", {Key(0x0081)}},      // u umlaut
        {"\xE2\x94\x80", {Key(0x00C4)}},  // box drawing horizontal
        {"\xC2\xB1", {Key(0x00F1)}},      // plus-minus
        {"\xE2\x82\xAC", {}},             // the euro sign: not in the code page
        {"\xF0\x9F\x98\x80x", {Key(0x2D78)}},
        {"\xE2\x98\xBA", {}},  // the smiley glyph is not a typed character
        {"\xE0\x80\x80", {}},  // overlong
        {"\xED\xA0\x80", {}},  // surrogate
        {"\xC3"
         "a",
         {Key(AltKey('C'), kbAltShift), Key(0x1E61)}},  // a raw 8th-bit Alt
        {"\xBF", {}},                                   // stray continuation byte
    });
}

TEST(InputDecoder, EscapeAndAltForms) {
    Check({
        {"\x1b", {Key(kbEsc)}},
        {"\x1b\x1b", {Key(kbEsc), Key(kbEsc)}},
        {"\x1bx", {Key(kbAltX, kbAltShift)}},
        {"\x1bX", {Key(kbAltX, kbAltShift)}},
        {"\x1b"
         "f",
         {Key(AltKey('f'), kbAltShift)}},
        {"\x1b"
         "1",
         {Key(0x7800, kbAltShift)}},
        {"\x1b"
         "0",
         {Key(0x8100, kbAltShift)}},
        {"\x1b\x7f", {Key(0x0E00, kbAltShift)}},
        {"\x1b\r", {Key(0x1C00, kbAltShift)}},
        {"\xF8", {Key(kbAltX, kbAltShift)}},      // the 8th bit for Alt
        {"\xC3\xB8", {Key(kbAltX, kbAltShift)}},  // the same, sent as UTF-8
        {"\xE6"
         "a",
         {Key(AltKey('f'), kbAltShift), Key(0x1E61)}},
        {"\x1bO", {Key(AltKey('O'), kbAltShift)}},
        {"\x1bP", {Key(AltKey('P'), kbAltShift)}},
        {"\x1b[", {Key(0x1A00, kbAltShift)}},
        {"\x1b\x01", {Key(kbEsc), Key(CtrlKey('A'), kbCtrlShift)}},
    });
}

// An ESC before a key's own sequence is Alt with that key: mlterm sends it so once Alt is an ESC
// prefix (Alt-F1 as ESC ESC [ 1 ; 3 P), rxvt always. Before anything else it is an Esc of its
// own, in its place among the events.
TEST(InputDecoder, AnEscBeforeAKeySequenceIsAlt) {
    const std::string altF1 = Key(0x6800, kbAltShift);
    const std::string altLeft = Key(0x9B00, kbAltShift);
    const std::string esc = Key(kbEsc);
    Check({
        {"\x1b\x1b[1;3P", {altF1}},  // mlterm with 1036
        {"\x1b\x1b[1;3D", {altLeft}},
        {"\x1b\x1b[D", {altLeft}},  // rxvt
        {"\x1b\x1bOP", {altF1}},
        {"\x1b\x1b[15~", {Key(0x6C00, kbAltShift)}},
        {"\x1b\x1b[1;5A", {Key(0x8D00, kbCtrlShift | kbAltShift)}},
        {"\x1b\x1b", {esc, esc}},
        {"\x1b\x1b\x1b", {esc, esc, esc}},
        {"\x1b\x1b\x1b[A", {esc, Key(0x9800, kbAltShift)}},
        {"\x1b\x1bx", {esc, Key(kbAltX, kbAltShift)}},
        {"\x1b\x1b[", {esc, Key(0x1A00, kbAltShift)}},
        {"\x1b\x1b[Z", {esc, Key(kbShiftTab, kbShift)}},
        {"\x1b\x1b[99z", {esc}},  // a sequence of no key
        {"\x1b\x1b[<0;5;7M", {esc, Mouse(evMouseDown, 4, 6, mbLeftButton)}},
        {"\x1b\x1b[1\x01", {esc, Key(CtrlKey('A'), kbCtrlShift)}},  // cut short
        {"\x1b\x1b[1\x1b[A", {esc, Key(kbUp)}},
        {"\x1b\x1b\xC3\xA4", {esc, esc, Key(0x0084)}},
    });
    // An answer of the terminal's after the user's Esc: the Esc stays a key.
    TInputDecoder decoder;
    decoder.Feed("\x1b\x1b[?1036;1$ya");
    EXPECT_EQ(Drain(decoder), (std::vector<std::string>{esc, Key(0x1E61)}));
    std::string reply;
    ASSERT_TRUE(decoder.PopReply(reply));
    EXPECT_EQ(reply, "\x1b[?1036;1$y");
}

// What each terminal sends for Alt with a key, and for a typed a-umlaut (the same bytes as
// xterm's Alt-d), read by a decoder that expects eight-bit Alt and by one that does not.
TEST(InputDecoder, AltAsEachTerminalSendsIt) {
    const std::string altD = Key(AltKey('d'), kbAltShift);
    const std::string altO = Key(AltKey('o'), kbAltShift);
    const std::string umlaut = Key(0x0084);
    const struct {
        const char* terminal;
        std::string input;
        std::vector<std::string> eightBit, escape;
    } cases[] = {
        {"xterm default Alt-d", "\xC3\xA4", {altD}, {umlaut}},
        {"xterm default Alt-Shift-d", "\xC3\x84", {altD}, {Key(0x008E)}},
        {"xterm default Alt-o", "\xC3\xAF", {altO}, {Key(0x008B)}},
        {"xterm default Alt-1", "\xC2\xB1", {Key(0x7800, kbAltShift)}, {Key(0x00F1)}},
        {"xterm default Alt-.", "\xC2\xAE", {Key(0x3400, kbAltShift)}, {}},
        {"xterm default Alt-d then d",
         "\xC3\xA4"
         "d",
         {altD, Key(0x2064)},
         {umlaut, Key(0x2064)}},
        {"xterm without UTF-8 Alt-d", "\xE4", {altD}, {altD}},
        {"xterm without UTF-8 Alt-1", "\xB1", {Key(0x7800, kbAltShift)}, {}},
        {"xterm and mlterm with 1036 Alt-d",
         "\x1B"
         "d",
         {altD},
         {altD}},
        {"mlterm default Alt-o", "\xC3\xAF", {altO}, {Key(0x008B)}},
        {"kitty Alt-o", "\x1Bo", {altO}, {altO}},
        {"kitty Alt-Shift-o", "\x1BO", {altO}, {altO}},
        {"kitty typed a-umlaut", "\xC3\xA4", {altD}, {umlaut}},
        {"euro sign", "\xE2\x82\xAC", {}, {}},
        {"xterm default Alt-space", "\xC2\xA0", {Key(0x3900, kbAltShift)}, {Key(0x00FF)}},
        {"y-diaeresis", "\xC3\xBF", {Key(0x0098)}, {Key(0x0098)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.input, true, true), c.eightBit) << c.terminal << ", eight-bit Alt";
        EXPECT_EQ(Decode(c.input, true, false), c.escape) << c.terminal << ", ESC-prefixed Alt";
    }
}

// In a locale of one byte a character (here ISO-8859-1) a byte above 0x7F is a character of
// it, not the start of UTF-8; eight-bit Alt reads the same bytes as Alt chords.
TEST(InputDecoder, SingleByteLocalesTypeTheirOwnCharacters) {
    std::array<char32_t, 128> latin1{};
    for (int byte = 0xA0; byte < 0x100; ++byte)
        latin1[static_cast<size_t>(byte - 0x80)] = static_cast<char32_t>(byte);
    const struct {
        std::string input;
        std::vector<std::string> typed, eightBitAlt;
    } cases[] = {
        {"\xE9", {Key(0x0082)}, {Key(AltKey('i'), kbAltShift)}},
        {"\xE4"
         "a",
         {Key(0x0084), Key(0x1E61)},
         {Key(AltKey('d'), kbAltShift), Key(0x1E61)}},
        {"\xB1", {Key(0x00F1)}, {Key(0x7800, kbAltShift)}},
        {"\x85x", {Key(0x2D78)}, {Key(0x2D78)}},  // a C1 control: no character
        {"\x1b[A\xFC", {Key(kbUp), Key(0x0081)}, {Key(kbUp), Key(0x2B00, kbAltShift)}},
    };
    for (const auto& c : cases) {
        for (bool eightBit : {false, true}) {
            for (bool split : {false, true}) {
                TInputDecoder decoder;
                decoder.SetSingleByteInput(latin1);
                decoder.SetEightBitAlt(eightBit);
                if (split) {
                    for (char ch : c.input)
                        decoder.Feed(std::string(1, ch));
                } else {
                    decoder.Feed(c.input);
                }
                decoder.Expire();
                EXPECT_EQ(Drain(decoder), eightBit ? c.eightBitAlt : c.typed)
                    << Printable(c.input) << (eightBit ? " eight-bit Alt" : "");
            }
        }
    }
}

TEST(InputDecoder, CursorAndEditingKeys) {
    Check({
        {"\x1b[A", {Key(kbUp)}},
        {"\x1b[B", {Key(kbDown)}},
        {"\x1b[C", {Key(kbRight)}},
        {"\x1b[D", {Key(kbLeft)}},
        {"\x1bOA", {Key(kbUp)}},
        {"\x1bOD", {Key(kbLeft)}},
        {"\x1b[H", {Key(kbHome)}},
        {"\x1b[F", {Key(kbEnd)}},
        {"\x1bOH", {Key(kbHome)}},
        {"\x1bOF", {Key(kbEnd)}},
        {"\x1b[1~", {Key(kbHome)}},
        {"\x1b[4~", {Key(kbEnd)}},
        {"\x1b[7~", {Key(kbHome)}},
        {"\x1b[8~", {Key(kbEnd)}},
        {"\x1b[2~", {Key(kbIns)}},
        {"\x1b[3~", {Key(kbDel)}},
        {"\x1b[5~", {Key(kbPgUp)}},
        {"\x1b[6~", {Key(kbPgDn)}},
        {"\x1b[Z", {Key(kbShiftTab, kbShift)}},
        {"\x1bOM", {Key(kbEnter)}},
        {"\x1b[1;2A", {Key(kbUp, kbShift)}},
        {"\x1b[1;5C", {Key(0x7400, kbCtrlShift)}},
        {"\x1b[1;3D", {Key(0x9B00, kbAltShift)}},
        {"\x1b[1;5H", {Key(0x7700, kbCtrlShift)}},
        {"\x1b[5;5~", {Key(0x8400, kbCtrlShift)}},
        {"\x1b[3;2~", {Key(0x0700, kbShift)}},
        {"\x1b[2;2~", {Key(0x0500, kbShift)}},
        {"\x1b[2;5~", {Key(0x0400, kbCtrlShift)}},
    });
}

TEST(InputDecoder, FunctionKeysInEveryForm) {
    std::vector<TCase> cases;
    const char* ss3 = "PQRS";
    const int tilde[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    for (int n = 0; n < 10; ++n) {
        const uint16_t code = static_cast<uint16_t>(kbF1 + (n << 8));
        if (n < 4)
            cases.push_back({std::string("\x1bO") + ss3[n], {Key(code)}});
        if (n < 5)
            cases.push_back({std::string("\x1b[[") + char('A' + n), {Key(code)}});
        cases.push_back({"\x1b[" + std::to_string(tilde[n]) + "~", {Key(code)}});
    }
    cases.push_back({"\x1b[21~", {Key(kbF10)}});
    cases.push_back({"\x1b[1;2P", {Key(0x5400, kbShift)}});
    cases.push_back({"\x1bO5Q", {Key(0x5F00, kbCtrlShift)}});
    cases.push_back({"\x1b[15;3~", {Key(0x6C00, kbAltShift)}});
    cases.push_back({"\x1b[23~", {Key(0x8500)}});
    cases.push_back({"\x1b[24~", {Key(0x8600)}});
    Check(cases);
    EXPECT_EQ(Decode("\x1bOQ"), std::vector<std::string>{Key(kbF2)});
}

TEST(InputDecoder, MouseReports) {
    Check({
        {"\x1b[<0;1;1M", {Mouse(evMouseDown, 0, 0, mbLeftButton)}},
        {"\x1b[<0;10;5M\x1b[<0;10;5m",
         {Mouse(evMouseDown, 9, 4, mbLeftButton), Mouse(evMouseUp, 9, 4, 0)}},
        {"\x1b[<2;300;40M\x1b[<2;300;40m",
         {Mouse(evMouseDown, 299, 39, mbRightButton), Mouse(evMouseUp, 299, 39, 0)}},
        {"\x1b[<0;3;3M\x1b[<32;4;3M\x1b[<32;5;3M",
         {Mouse(evMouseDown, 2, 2, mbLeftButton), Mouse(evMouseMove, 3, 2, mbLeftButton),
          Mouse(evMouseMove, 4, 2, mbLeftButton)}},
        {"\x1b[<35;7;8M", {}},               // a move with no button: not asked for
        {"\x1b[<64;1;1M\x1b[<65;1;1M", {}},  // the wheel
        {"\x1b[<1;2;2M\x1b[<1;2;2m", {}},    // the middle button
        {"\x1b[<0;1M", {}},                  // too few fields
        {"\x1b[<0;0;0M", {Mouse(evMouseDown, 0, 0, mbLeftButton)}},
        {"\x1b[<0;99999999999;2M", {Mouse(evMouseDown, 99998, 1, mbLeftButton)}},
        {"\x1b[M !!\x1b[M#!!",
         {Mouse(evMouseDown, 0, 0, mbLeftButton), Mouse(evMouseUp, 0, 0, 0)}},  // the old X10 form
    });
    TInputDecoder decoder;
    decoder.SetPlainMotion(true);
    decoder.Feed("\x1b[<35;7;8M");
    EXPECT_EQ(Drain(decoder), std::vector<std::string>{Mouse(evMouseMove, 6, 7, 0)});
}

TEST(InputDecoder, RepliesGoToTheirOwnQueue) {
    const std::string replies[] = {
        "\x1b[?62;4;22c",        // device attributes with sixel
        "\x1b[>41;390;0c",       // secondary attributes
        "\x1b[6;16;8t",          // cell size
        "\x1b[4;480;640t",       // text area size
        "\x1b[?2;0;1000;1000S",  // largest sixel image
        "\x1b_Gi=31;OK\x1b\\",   // kitty graphics
        "\x1bP1$r0m\x1b\\",      // DCS status string
        "\x1b]11;rgb:0000/0000/0000\x07",
        "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",
        "\x1b[?1;2$y",
        "\x1b[?0u",
    };
    for (const auto& reply : replies) {
        for (bool split : {false, true}) {
            TInputDecoder decoder;
            const std::string input = "a" + reply + "b";
            if (split) {
                for (char c : input)
                    decoder.Feed(std::string(1, c));
            } else {
                decoder.Feed(input);
            }
            EXPECT_EQ(Drain(decoder), (std::vector<std::string>{Key(0x1E61), Key(0x3062)}))
                << Printable(reply);
            std::string got;
            ASSERT_TRUE(decoder.PopReply(got)) << Printable(reply);
            EXPECT_EQ(got, reply);
            EXPECT_FALSE(decoder.HasReplies());
        }
    }
}

TEST(InputDecoder, PendingSequencesWaitForTheRestOrTheTimeOut) {
    TInputDecoder decoder;
    decoder.Feed("\x1b");
    EXPECT_TRUE(decoder.HasPartial());
    EXPECT_FALSE(decoder.HasEvents());
    decoder.Feed("[1;");
    EXPECT_FALSE(decoder.HasEvents());
    decoder.Feed("5A");
    EXPECT_FALSE(decoder.HasPartial());
    EXPECT_EQ(Drain(decoder), std::vector<std::string>{Key(0x8D00, kbCtrlShift)});

    decoder.Feed("\x1b");
    decoder.Expire();
    decoder.Feed("x");
    EXPECT_EQ(Drain(decoder), (std::vector<std::string>{Key(kbEsc), Key(0x2D78)}));

    decoder.Feed("\x1b[1;");  // cut off for good: dropped, and the next keys come through
    decoder.Expire();
    decoder.Feed("q");
    EXPECT_EQ(Drain(decoder), std::vector<std::string>{Key(0x1071)});

    decoder.Feed("\x1b_Gi=31;O");
    EXPECT_TRUE(decoder.InString());
    decoder.Expire();
    decoder.Feed("z");
    EXPECT_EQ(Drain(decoder), std::vector<std::string>{Key(0x2C7A)});
    EXPECT_FALSE(decoder.HasReplies());
}

TEST(InputDecoder, MalformedSequencesDoNotSwallowKeys) {
    Check({
        {"\x1b[1;5\x01", {Key(CtrlKey('A'), kbCtrlShift)}},  // cut by a control byte
        {"\x1b[1\x1b[A", {Key(kbUp)}},                       // cut by a new sequence
        {"\x1b[99~x", {Key(0x2D78)}},                        // unknown key number
        {"\x1b[Ix", {Key(0x2D78)}},                          // focus report
        {"\x1bO\x7f", {Key(kbBack)}},
        {"\x1b[[Zx", {Key(0x2D78)}},
        {"\x1b[" + std::string(200, '1') + "~x", {Key(0x2D78)}},  // overlong
        {"\x1b_abc\x1bx", {Key(kbAltX, kbAltShift)}},             // a string cut by a new sequence
    });
    TInputDecoder decoder;
    decoder.Feed("\x1bP" + std::string(100000, 'q') + "\x1b\\k");
    EXPECT_FALSE(decoder.HasReplies());  // too long to keep
    EXPECT_EQ(Drain(decoder), std::vector<std::string>{Key(0x256B)});
}

TEST(InputDecoder, HasKeyIgnoresMouseEvents) {
    TInputDecoder decoder;
    decoder.Feed("\x1b[<0;1;1M");
    EXPECT_TRUE(decoder.HasEvents());
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed("k");
    EXPECT_TRUE(decoder.HasKey());
}

// Arbitrary bytes in arbitrary pieces: no crash, no unbounded growth (the sanitizers watch),
// and the decoder settles back to plain typing.
TEST(InputDecoder, SurvivesRandomInput) {
    std::mt19937 random(20261220);
    const std::string alphabet = "\x1b[O<;?P_]\\\x07~0123456789MmAZatc\x80\xC3\xE2\xF8\xFF";
    for (int round = 0; round < 2000; ++round) {
        TInputDecoder decoder;
        const int length = static_cast<int>(random() % 80);
        std::string input;
        for (int i = 0; i < length; ++i) {
            input += (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                         : alphabet[random() % alphabet.size()];
        }
        size_t pos = 0;
        while (pos < input.size()) {
            const size_t piece = 1 + random() % 7;
            decoder.Feed(std::string_view(input).substr(pos, piece));
            pos += piece;
        }
        decoder.Expire();
        Drain(decoder);
        std::string reply;
        while (decoder.PopReply(reply)) {
        }
        decoder.Feed("\x1b\\\x07q");  // an ST or BEL left from a string must not eat the key
        decoder.Expire();
        const auto events = Drain(decoder);
        ASSERT_FALSE(events.empty()) << Printable(input);
        EXPECT_EQ(events.back(), Key(0x1071)) << Printable(input);
    }
}
