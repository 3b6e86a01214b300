/*
 * Checks that catalogue texts which a spreadsheet or a terminal would act on come out as plain,
 * readable text. The first two tests share a catalogue of one drawing and one expected CSV row, so
 * the export from vesk's menu and the one from the command-line tool must agree byte for byte. The
 * last test needs no tmux: it gives the tool too many drawings and checks the exit status, the
 * output and the message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// A text that a spreadsheet runs, and texts that would act in the terminal showing them: a
// colour change, a window title with a bell, and a NUL.
void WriteHostileCatalogue(const TTempDir& dir) {
    // The explicit length 3 keeps the NUL inside the comments; made from the literal alone, the
    // string would end after "x".
    dir.Write("vesk.dat", CatalogueBytes({{.Number = 1,
                                           .Name = "A.DWG",
                                           .Client = "=cmd|' /C calc'!A0",
                                           .Product = "\x1b[31mred",
                                           .Salesman = "\x1b]2;OWNED\x07",
                                           .Comments = std::string("x\0y", 3)}}));
}

// The cast is needed where char is signed: the UTF-8 byte 0xE2 would be negative there and count
// as below 32. CR and LF pass because they end the CSV rows; a tab does not.
bool HoldsByteBelow32(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n')
            return true;
    }
    return false;
}

// The formula gets an apostrophe in front and its field is quoted. ESC becomes a left arrow, the
// bell a bullet and the NUL a space.
constexpr const char* kSafeCsvRow =
    "1,A.DWG,C:,C:\\A.DWG,Drawing,0,,,\"'=cmd|' /C calc'!A0\",\xe2\x86\x90[31mred,"
    "\xe2\x86\x90]2;OWNED\xe2\x80\xa2,x y\r\n";

}  // namespace

TEST(ExportSafetyEndToEnd, TheCsvFileQuotesFormulasAndShowsControlCodesAsGlyphs) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    WriteHostileCatalogue(dir);
    auto vesk = StartVesk(dir);
    ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
    vesk->SendKeys("M-r");
    ASSERT_TRUE(vesk->WaitForText("Export to a CSV file")) << vesk->Screen();
    vesk->SendKeys("e");
    ASSERT_TRUE(vesk->WaitForText("File name")) << vesk->Screen();
    vesk->SendKeys("Enter");
    ASSERT_TRUE(vesk->WaitForText("1 drawings written to vesk.csv.")) << vesk->Screen();
    vesk->SendKeys("Enter");
    vesk->SendKeys("M-x");
    ASSERT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
    const std::string csv = FileText(dir.Path() / "vesk.csv");
    EXPECT_NE(csv.find(kSafeCsvRow), std::string::npos) << csv;
    EXPECT_FALSE(HoldsByteBelow32(csv)) << csv;
}

TEST(ExportSafetyEndToEnd, TheToolInATerminalShowsTheTextsAndTheyDoNothing) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    WriteHostileCatalogue(dir);
    TmuxSession::Options options;
    options.WorkDir = dir.Path();
    // Wide enough that the texts searched for below are not split by a line wrap.
    options.Width = 250;
    options.Environment = {"TERM=xterm-256color", "LANG=C.UTF-8"};
    // The JSON goes to the terminal and the CSV to out.csv in WorkDir. $? is the status of the
    // second run only; the sleep keeps the session open while the screen is read.
    TmuxSession terminal("sh -c '" + std::string(VESK_EXPORT_BINARY) + " --json " +
                             dir.Path().string() + "; " + VESK_EXPORT_BINARY + " " +
                             dir.Path().string() + " > out.csv; echo export-ended-$?; sleep 30'",
                         options);
    ASSERT_TRUE(terminal.WaitForText("export-ended-0")) << terminal.Screen();
    // The escape sequences arrive as text to read, not as commands to the terminal.
    const std::string screen = terminal.Screen();
    EXPECT_NE(screen.find("\xe2\x86\x90[31mred"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\xe2\x86\x90]2;OWNED\xe2\x80\xa2"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\"comments\": \"x y\""), std::string::npos) << screen;
    const std::string csv = FileText(dir.Path() / "out.csv");
    EXPECT_NE(csv.find(kSafeCsvRow), std::string::npos) << csv;
    EXPECT_FALSE(HoldsByteBelow32(csv)) << csv;
}

TEST(ExportSafetyEndToEnd, TheToolRefusesACatalogueOverTheLimitNamingWhy) {
    TTempDir dir;
    std::vector<TStoredDrawing> drawings;
    // 20 drawings over the limit of 16380. The numbers up to 16400 fit uint16_t, and "D16399.DWG"
    // fits the buffer with its NUL.
    for (int i = 0; i < 16400; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%05d.DWG", i);
        drawings.push_back({.Number = static_cast<uint16_t>(i + 1), .Name = name});
    }
    dir.Write("vesk.dat", CatalogueBytes(drawings));
    const std::string command = std::string(VESK_EXPORT_BINARY) + " " + dir.Path().string() + " >" +
                                (dir.Path() / "out").string() + " 2>" +
                                (dir.Path() / "err").string();
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // A refused catalogue leaves no partial rows on standard output.
    EXPECT_EQ(FileText(dir.Path() / "out"), "");
    EXPECT_NE(FileText(dir.Path() / "err").find("holds 16400 drawings, more than the 16380"),
              std::string::npos)
        << FileText(dir.Path() / "err");
}
