/*
 * Checks the DOS-flavoured helpers through their plain functions: name masks, case folding, CP437
 * conversion, device names, command splitting, packed time stamps and error texts. Most tests run
 * a table or list of inputs through one function and compare the results. The tests share no state
 * and set up nothing outside themselves, so they can run in any order. Names in DOS form are
 * written as CP437 bytes in hex escapes, host names as UTF-8 bytes.
 */
#include "platform/dos/names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <set>

#include "platform/dos/clock.h"
#include "platform/dos/error.h"
#include "platform/dos/print_pipe.h"

namespace dos {
namespace {

TEST(Names, MasksMatchWholeLongNamesIgnoringCase) {
    // Some literals are split after an escape because a hex escape takes in every hex digit that
    // follows: "\xE1e" would be read as one escape, not as the byte E1 and the letter e.
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.dwg", "FOO.DWG", true},
        {"*.DWG", "A very long drawing name.dwg", true},
        {"*.dwg", "foo.dwg.bak", false},
        {"*.dwg", "dwg", false},
        {"*.*", "README", true},  // every name, with or without a dot
        {"*.*", ".", true},
        {"*", ".hidden", true},
        {"f?o.dwg", "Foo.dwg", true},
        {"f?o.dwg", "fo.dwg", false},
        {"???", "abcd", false},
        {"*a*b*", "xxAyyBzz", true},
        {"*a*b*", "xxByyAzz", false},
        {"", "", true},
        {"", "a", false},
        {"gr\x81\xE1"
         "e.*",
         "GR\x9A\xE1"
         "E.DWG",
         true},                     // ü folds to Ü
        {"\x85*", "A.txt", false},  // à is not A
        {"foo", "FOO", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
}

TEST(Names, CaseFoldingKeepsAccents) {
    // Each accented letter must fold to its own capital, as 0x84 to 0x8E and 0x81 to 0x9A. The two
    // codes lie at no fixed distance, so adding a constant, as works for a to z, would fail here.
    EXPECT_EQ(FoldCase("abc\x84\x94\x81\xA4\x82\x87\x86\x91z"),
              "ABC\x8E\x99\x9A\xA5\x90\x80\x8F\x92Z");
    EXPECT_EQ(FoldCase("\x85\x83\xE1"), "\x85\x83\xE1");  // à â ß have no capitals in CP437
    EXPECT_TRUE(EqualIgnoringCase("Drawings", "DRAWINGS"));
    EXPECT_FALSE(EqualIgnoringCase("Drawing", "Drawings"));
}

TEST(Names, HostNamesCrossIntoCp437OnlyWithoutLoss) {
    // Two UTF-8 bytes become one CP437 byte: C3 BC turns into 81 and C3 9F into E1.
    EXPECT_EQ(HostNameToDos("Gr\xC3\xBC\xC3\x9F"
                            "e.dwg"),
              std::string("Gr\x81\xE1"
                          "e.dwg"));
    EXPECT_EQ(HostNameToDos("plain name.txt"), std::string("plain name.txt"));
    EXPECT_FALSE(HostNameToDos("euro\xE2\x82\xAC.dwg"));  // no euro sign in CP437
    EXPECT_FALSE(HostNameToDos("smile\xE2\x98\xBA"));     // only a control code's glyph
    // A host file name may contain a backslash, but in a DOS path it would separate directories.
    EXPECT_FALSE(HostNameToDos("back\\slash"));
    EXPECT_FALSE(HostNameToDos("\xFF\xFE"));  // not UTF-8
    EXPECT_EQ(DosNameToHost("Gr\x81\xE1"
                            "e"),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
}

TEST(Names, PrinterDeviceNames) {
    for (const char* name : {"prn", "PRN", "Prn:", "lpt1", "LPT1:"})
        EXPECT_TRUE(IsPrinterDevice(name)) << name;
    // The whole name has to match, with at most a colon after it; an extension, a path or a longer
    // word makes it an ordinary file name.
    for (const char* name : {"prn.txt", "c:\\prn2", "lpt2", "", "printer"})
        EXPECT_FALSE(IsPrinterDevice(name)) << name;
}

TEST(Names, PrintCommandSplitsAtBlanksWithoutAShell) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(SplitCommandLine("lp"), Words{"lp"});
    EXPECT_EQ(SplitCommandLine("  lp  -d\tlaser "), (Words{"lp", "-d", "laser"}));
    // Quotes and semicolons are ordinary characters here, so a quoted blank still splits the word.
    EXPECT_EQ(SplitCommandLine("lp 'a b'; rm x"), (Words{"lp", "'a", "b';", "rm", "x"}));
    EXPECT_TRUE(SplitCommandLine(" \t ").empty());
}

TEST(Clock, PackedStampsRoundTrip) {
    // The high word holds year - 1980, month and day, the low word hour, minute and second / 2.
    // For 1993, 13 goes in the year field and 58 seconds become 29. Odd seconds would not survive
    // the round trip, so the cases use even ones.
    struct Case {
        DateTime time;
        uint32_t packed;
    } cases[] = {
        {{1980, 1, 1, 0, 0, 0}, 0x00210000},
        {{1993, 3, 5, 14, 30, 58}, (13u << 9 | 3u << 5 | 5u) << 16 | (14u << 11 | 30u << 5 | 29u)},
        {{2107, 12, 31, 23, 59, 58}, 0xFF9FBF7D},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackTime(c.time), c.packed) << c.time.year;
        const DateTime back = UnpackTime(c.packed);
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
    }
}

TEST(Clock, HostTimesOutsideTheDosRangeAreHeldAtItsEnds) {
    EXPECT_EQ(PackHostTime(0), PackTime(DateTime{}));  // 1970
    tm far{};
    // tm_year counts from 1900. The year field has seven bits, so 1980 + 127 = 2107 is the last
    // year a stamp can hold.
    far.tm_year = 2200 - 1900;
    far.tm_mday = 1;
    far.tm_isdst = -1;
    EXPECT_EQ(UnpackTime(PackHostTime(mktime(&far))).year, 2107);
}

TEST(Clock, TimeOfDayIsLocalWithHundredths) {
    tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    // mktime reads the fields as local time, so the check holds in whatever time zone the test
    // runs. 456,000,000 ns is 45.6 hundredths, which must be cut to 45, not rounded to 46.
    const TimeOfDay t = TimeOfDayAt(timespec{mktime(&local), 456'000'000});
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.hundredths, 45);
    // The real clock gives no fixed answer, so only the ranges are checked.
    const TimeOfDay now = GetTime();
    EXPECT_LT(now.hour, 24);
    EXPECT_LT(now.hundredths, 100);
}

TEST(Errors, EachCodeHasItsOwnText) {
    const Error all[] = {Error::FileNotFound, Error::PathNotFound,   Error::AccessDenied,
                         Error::InvalidDrive, Error::NoMoreFiles,    Error::WriteFault,
                         Error::DiskFull,     Error::GeneralFailure, Error::ReadFault};
    // A set drops duplicates, so its size equals the list's only if no two codes share a text. It
    // stores views, which relies on the texts outliving the call to ErrorText.
    std::set<std::string_view> texts;
    for (const Error e : all)
        texts.insert(ErrorText(e));
    EXPECT_EQ(texts.size(), std::size(all));
    EXPECT_EQ(ErrorFromErrno(ENOSPC, true), Error::DiskFull);
    EXPECT_EQ(ErrorFromErrno(EIO, true), Error::WriteFault);
    EXPECT_EQ(ErrorFromErrno(EACCES), Error::AccessDenied);
    EXPECT_EQ(ErrorFromErrno(ENOTDIR), Error::PathNotFound);
}

}  // namespace
}  // namespace dos
