#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vesk_e2e.h"

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A user's whole working session: drive C: is a temporary home holding the drawings in DWG,
// the printer definitions in PRINTERS, and the program's own files in its root.
class SessionEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        WriteFile(Host("DWG/PLAN1.DWG"), std::string(1200, 'a'));
        WriteFile(Host("DWG/PLAN2.DWG"), std::string(2300, 'b'));
        WriteFile(Host("DWG/PLAN3.DWG"), std::string(3400, 'c'));
        WriteFile(Host("DWG/NOTES.TXT"), "not a drawing");
        std::filesystem::create_directories(Host("PRINTERS"));
        WriteFile(Host("print.sh"), "cat > " + Host("printed.txt").string() + "\n");
    }

    std::filesystem::path Host(const std::string& name) const { return dir_.Path() / name; }

    void StartVesk() {
        vesk_ = ::StartVesk(
            dir_, {"KAVELOR=C:\\PRINTERS", "VESK_PRINT_COMMAND=sh " + Host("print.sh").string(),
                   "VESK_GRAPHICS=png:" + Host("png").string()});
    }

    // Keys, then the text that must show.
    void Keys(const std::string& keys, const std::string& shows) {
        vesk_->SendKeys(keys);
        ASSERT_TRUE(vesk_->WaitForText(shows)) << keys << " -> " << shows << "\n"
                                               << vesk_->Screen();
    }
    void Text(const std::string& text) { vesk_->SendText(text); }
    // Waits until the text has gone from the screen.
    void Gone(const std::string& text) {
        std::string screen;
        ASSERT_TRUE(vesk_->WaitFor(
            [&](const std::string& s) { return s.find(text) == std::string::npos; }, screen))
            << text << "\n"
            << screen;
    }
    void Leave() {
        vesk_->SendKeys("M-x");
        ASSERT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
    }

    // The picker lists the drawings of the file type; the chosen one's dialog is filled in.
    void AddDrawing(int downs, const std::string& client, const std::string& product,
                    const std::string& salesman, const std::string& comments, bool block) {
        Keys("M-d", "Add a drawing");
        Keys("a", "PLAN3.DWG");
        for (int i = 0; i < downs; ++i)
            vesk_->SendKeys("Down");
        Keys("Enter", "Client");
        Text(client);
        vesk_->SendKeys("Tab");
        Text(product);
        vesk_->SendKeys("Tab");
        Text(salesman);
        vesk_->SendKeys("Tab");
        Text(comments);
        if (block)
            vesk_->SendKeys("M-b");
        if (!comments.empty()) {
            ASSERT_TRUE(vesk_->WaitForText(comments)) << vesk_->Screen();
        }
        vesk_->SendKeys("M-o");
        Gone("Comments");
    }

    // A report of the kind ("c", "p", "s" or "d") over its whole range, on the screen (output 0),
    // to the printer (1) or to the file named.
    void Report(const std::string& kind, int output, const std::string& file = "") {
        Keys("M-r", "Show by Directory");
        Keys(kind, "Choose output");
        for (int i = 0; i < output; ++i)
            vesk_->SendKeys("Down");
        Keys("Enter", "Get Range");
        vesk_->SendKeys("Enter");
        if (output == 2) {
            ASSERT_TRUE(vesk_->WaitForText("Save to file")) << vesk_->Screen();
            Text(file);
            vesk_->SendKeys("Enter");
            Gone("Save to file");
            // The box that tells where it went waits for its key.
            ASSERT_TRUE(vesk_->WaitForText("The report of")) << vesk_->Screen();
            vesk_->SendKeys("Enter");
            Gone("The report of");
        }
        Gone("Get Range");
    }

    std::vector<std::filesystem::path> Pngs() const {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(Host("png"), ignored))
            if (entry.path().extension() == ".png")
                found.push_back(entry.path());
        return found;
    }
    // Display shows the drawing by its slide, then, chosen below it, the next one by the box of
    // its facts, which stays open.
    void DisplayThenTheNext(const std::string& first) {
        Keys("M-d", "Display a drawing");
        Keys("d", first);
        vesk_->SendKeys("Enter");
        ASSERT_TRUE(WaitForPng()) << vesk_->Screen();
        vesk_->SendKeys("x");
        ASSERT_TRUE(vesk_->WaitForText("Choose")) << vesk_->Screen();
        vesk_->SendKeys("Down");
        Keys("Enter", "Last updated:");
    }
    bool WaitForPng() const {
        for (int i = 0; i < 100 && Pngs().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !Pngs().empty();
    }
    bool WaitForFile(const std::string& name) const {
        for (int i = 0; i < 100 && !std::filesystem::exists(Host(name)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::filesystem::exists(Host(name));
    }

    TTempDir dir_;
    std::unique_ptr<TmuxSession> vesk_;
};

// The session with a real slide beside the first drawing.
class SlideSessionEndToEnd : public SessionEndToEnd {
  protected:
    void SetUp() override {
        SessionEndToEnd::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(std::filesystem::is_regular_file(slide_)) << slide_;
        std::filesystem::copy_file(slide_, Host("DWG/PLAN1.SLD"));
    }

    const std::filesystem::path slide_ = RealSlide();
};

}  // namespace

TEST_F(SlideSessionEndToEnd, AUsersWholeSessionIsFoundAsLeftTheNextTime) {
    StartVesk();
    ASSERT_TRUE(vesk_->WaitForText("0 drawings")) << vesk_->Screen();

    // Configure: the drawings' file type, a printer added through F1 and chosen, autosave 2.
    Keys("M-g", "Show totals");
    Keys("c", "Set configuration");
    Text("c:\\dwg\\*.dwg");
    vesk_->SendKeys("Tab");
    vesk_->SendKeys("Tab");
    Keys("F1", "Choose a printer");
    Keys("F1", "Add a printer");
    Text("Laser");
    vesk_->SendKeys("Tab");
    Text("1B40");
    vesk_->SendKeys("Tab");
    Text("0F");
    vesk_->SendKeys("Tab");
    Text("0C");
    vesk_->SendKeys("Tab");
    Text("11");
    vesk_->SendKeys("Tab");
    vesk_->SendKeys("Space");
    Gone("Choose a printer");
    ASSERT_TRUE(vesk_->WaitForText("Laser")) << vesk_->Screen();
    vesk_->SendKeys("Tab");
    Text("2");
    vesk_->SendKeys("Enter");
    Gone("Set configuration");
    ASSERT_TRUE(WaitForFile("vesk.cfg"));
    EXPECT_NE(FileText(Host("PRINTERS/kavelor.dat")).find("Laser"), std::string::npos);

    // Three drawings through the picker; the second confirmation saves automatically.
    AddDrawing(0, "ACME", "Gearbox", "Smith", "First issue", false);
    ASSERT_TRUE(vesk_->WaitForText("1 drawings")) << vesk_->Screen();
    EXPECT_FALSE(std::filesystem::exists(Host("vesk.dat")));
    AddDrawing(1, "BETA", "Valve", "Jones", "Second issue", true);
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    ASSERT_TRUE(WaitForFile("vesk.dat"));
    EXPECT_NE(FileText(Host("vesk.dat")).find("PLAN1.DWG"), std::string::npos);
    AddDrawing(2, "ACME", "Pump", "", "", false);
    ASSERT_TRUE(vesk_->WaitForText("3 drawings")) << vesk_->Screen();

    // Edit the second: its dialog shows what was entered; new comments are taken.
    Keys("M-d", "Edit a drawing");
    Keys("e", "Choose");
    vesk_->SendKeys("Down");
    Keys("Enter", "Second issue");
    EXPECT_NE(vesk_->Screen().find("C:\\DWG\\PLAN2.DWG"), std::string::npos) << vesk_->Screen();
    vesk_->SendKeys("Tab");
    vesk_->SendKeys("Tab");
    vesk_->SendKeys("Tab");
    Text("Revised");
    vesk_->SendKeys("M-o");
    Gone("Comments");

    // Each report on the screen, then to a file; the client report to the printer as well.
    const struct {
        const char* Key;
        const char* Title;
        const char* Line;
        const char* File;
    } reports[] = {{"c", "Show by client", "    2 BETA", "clients.txt"},
                   {"p", "Show by product", "    3 Pump", "products.txt"},
                   {"s", "Show by salesman", "    1 Smith", "salesmen.txt"},
                   {"d", "Show by directory", "    3 C:\\DWG\\PLAN3.DWG", "dirs.txt"}};
    for (const auto& r : reports) {
        Report(r.Key, 0);
        ASSERT_TRUE(vesk_->WaitForText(r.Title)) << vesk_->Screen();
        ASSERT_TRUE(vesk_->WaitForText(r.Line)) << vesk_->Screen();
        Keys("Escape", "F10 Menu");
        Report(r.Key, 2, r.File);
        ASSERT_TRUE(WaitForFile(r.File)) << r.File;
    }
    // Enter on a report line shows its drawing.
    Report("c", 0);
    ASSERT_TRUE(vesk_->WaitForText("    2 BETA")) << vesk_->Screen();
    vesk_->SendKeys("End");
    Keys("Enter", "Revised");
    vesk_->SendKeys("Escape");
    Keys("Escape", "F10 Menu");
    Report("c", 1);
    ASSERT_TRUE(WaitForFile("printed.txt"));

    // Statistics of what was entered.
    Keys("M-g", "Show totals");
    Keys("s", "System statistics");
    EXPECT_NE(vesk_->Screen().find("3 drawings,   3 products,"), std::string::npos)
        << vesk_->Screen();
    EXPECT_NE(vesk_->Screen().find("2 clients,   2 salesmen."), std::string::npos)
        << vesk_->Screen();
    vesk_->SendKeys("Enter");
    Gone("System statistics");

    // Display: the first drawing has a slide beside it, the second only its facts.
    ASSERT_NO_FATAL_FAILURE(DisplayThenTheNext("PLAN1.DWG"));
    for (const char* text :
         {"C:\\DWG\\PLAN2.DWG", "Block", "2300 bytes", "BETA", "Valve", "Jones", "Revised"})
        EXPECT_NE(vesk_->Screen().find(text), std::string::npos) << text << vesk_->Screen();
    vesk_->SendKeys("Enter");
    Gone("Last updated:");
    Keys("Escape", "F10 Menu");
    EXPECT_EQ(Pngs().size(), 1u);

    // A drawing file deleted and another grown: the weed asks about the one and refreshes the
    // other.
    std::filesystem::remove(Host("DWG/PLAN3.DWG"));
    WriteFile(Host("DWG/PLAN1.DWG"), std::string(4321, 'a'));
    Keys("M-g", "Update/weed");
    Keys("u", "Update database");
    Keys("M-y", "no longer exists!");
    EXPECT_NE(vesk_->Screen().find("PLAN3.DWG"), std::string::npos) << vesk_->Screen();
    vesk_->SendKeys("M-y");
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    Leave();

    // Everything as it was left.
    StartVesk();
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    Keys("M-g", "Show totals");
    Keys("c", "Set configuration");
    for (const char* text : {"C:\\DWG\\*.DWG", "c:\\acad.bat", "Laser"})
        EXPECT_NE(vesk_->Screen().find(text), std::string::npos) << text << vesk_->Screen();
    vesk_->SendKeys("Escape");
    Gone("Set configuration");
    Keys("M-d", "Display a drawing");
    Keys("d", "PLAN2.DWG");
    EXPECT_EQ(vesk_->Screen().find("PLAN3.DWG"), std::string::npos) << vesk_->Screen();
    vesk_->SendKeys("Down");
    Keys("Enter", "Revised");
    vesk_->SendKeys("Enter");
    Gone("Last updated:");
    vesk_->SendKeys("Up");
    vesk_->SendKeys("Escape");
    Leave();

    const std::string catalogue = FileText(Host("vesk.dat"));
    EXPECT_NE(catalogue.find("PLAN1.DWG"), std::string::npos);
    EXPECT_NE(catalogue.find("Revised"), std::string::npos);
    EXPECT_EQ(catalogue.find("PLAN3.DWG"), std::string::npos);
    EXPECT_NE(catalogue.find(std::string("\xE1\x10\0\0", 4)), std::string::npos);  // 4321 bytes
    const std::string settings = FileText(Host("vesk.cfg"));
    EXPECT_NE(settings.find("C:\\DWG\\*.DWG"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Laser"), std::string::npos) << settings;
    EXPECT_NE(FileText(Host("PRINTERS/kavelor.dat")).find("1B40"), std::string::npos);

    // The reports written on the way.
    const std::string clients = FileText(Host("clients.txt"));
    EXPECT_EQ(Count(clients, "---------- "), 3) << clients;
    EXPECT_EQ(clients.rfind("---------- C:\\DWG\\PLAN1.DWG ----------\r\n", 0), 0u) << clients;
    EXPECT_NE(clients.find("Client:   BETA\r\nProduct:  Valve\r\nSalesman: Jones\r\nRevised\r\n"),
              std::string::npos)
        << clients;
    EXPECT_EQ(Count(FileText(Host("products.txt")), "---------- "), 3);
    EXPECT_EQ(Count(FileText(Host("salesmen.txt")), "---------- "), 2);
    EXPECT_EQ(Count(FileText(Host("dirs.txt")), "---------- "), 3);
    // The chosen printer's 11 lines a page: a form feed after every entry.
    const std::string printed = FileText(Host("printed.txt"));
    EXPECT_EQ(Count(printed, "---------- "), 3) << printed;
    EXPECT_EQ(Count(printed, "\f\r\n"), 3) << printed;
}

// A slide is looked for within the first 64 characters of the drawing's full path: one
// character more and the drawing shows its facts instead, though its slide is there.
TEST_F(SlideSessionEndToEnd, ASlideIsShownOnlyForAFullPathOfAtMost64Characters) {
    // C:, six parts of eight letters and a last one of a letter: 58 characters.
    std::string dir = "C:", host;
    for (char part = 'A'; part < 'G'; ++part) {
        dir += "\\" + std::string(8, part);
        host += std::string(8, part) + "/";
    }
    dir += "\\G";
    host += "G/";
    ASSERT_EQ(dir.size() + std::string("\\A.DWG").size(), 64u);
    // Drawings whose facts were never looked up.
    dir_.Write("vesk.dat", CatalogueBytes({{.Number = 1, .Name = "A.DWG", .Dir = dir},
                                           {.Number = 2, .Name = "AB.DWG", .Dir = dir}}));
    WriteFile(Host(host + "A.DWG"), "a");
    WriteFile(Host(host + "AB.DWG"), "ab");
    std::filesystem::copy_file(slide_, Host(host + "A.SLD"));
    std::filesystem::copy_file(slide_, Host(host + "AB.SLD"));
    StartVesk();
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    ASSERT_NO_FATAL_FAILURE(DisplayThenTheNext("AB.DWG"));
    vesk_->SendKeys("Enter");
    Gone("Last updated:");
    Keys("Escape", "F10 Menu");
    EXPECT_EQ(Pngs().size(), 1u);
    Leave();
}

// The terminal made smaller and larger while the configuration dialog waits: the dialog stays
// whole and still takes what is typed. The pane's own shell resizes its window when told by a
// file, so the program meets the change as a user's terminal would give it.
TEST_F(SessionEndToEnd, TheTerminalIsResizedWhileADialogWaits) {
    TmuxSession::Options options;
    options.WorkDir = dir_.Path();
    options.Environment = {"HOME=" + dir_.Path().string(), "TERM=xterm-256color",
                           "VESK_GRAPHICS=none"};
    const std::string resizer =
        "(while [ ! -e small ]; do sleep 0.1; done; tmux resize-window -x 40 -y 12; "
        "while [ ! -e large ]; do sleep 0.1; done; tmux resize-window -x 100 -y 30) & ";
    vesk_ = std::make_unique<TmuxSession>(
        "sh -c '" + resizer + std::string(VESK_BINARY) + "; echo vesk-ended-$?; sleep 30'",
        options);
    ASSERT_TRUE(vesk_->WaitForText("0 drawings")) << vesk_->Screen();
    Keys("M-g", "Show totals");
    Keys("c", "Set configuration");

    WriteFile(Host("small"), "");
    std::string screen;
    ASSERT_TRUE(vesk_->WaitFor(
        [&](const std::string&) {
            const auto rows = vesk_->Rows();
            return rows.size() == 12 && rows[11].find("VESK V1.2") != std::string::npos;
        },
        screen))
        << screen;
    Text("*.dxf");
    ASSERT_TRUE(vesk_->WaitForText("*.dxf")) << vesk_->Screen();

    WriteFile(Host("large"), "");
    ASSERT_TRUE(vesk_->WaitFor(
        [&](const std::string& s) {
            return vesk_->Rows().size() == 30 && s.find("Set configuration") != std::string::npos;
        },
        screen))
        << screen;
    for (const char* text : {"File type", "Program", "Select Printer", "AutoSave", "*.dxf"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_NE(vesk_->Rows()[0].find("0 drawings"), std::string::npos) << screen;

    vesk_->SendKeys("Enter");
    Gone("Set configuration");
    Leave();
    EXPECT_NE(FileText(Host("vesk.cfg")).find("*.DXF"), std::string::npos);
}

// The smallest and a large terminal: each menu opens, a dialog opens clipped and takes input,
// and the program ends cleanly.
TEST_F(SessionEndToEnd, EachMenuAndADialogOpenOnTheSmallestAndALargeTerminal) {
    const struct {
        int Width;
        int Height;
    } sizes[] = {{40, 12}, {200, 60}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.Width) + "x" + std::to_string(size.Height));
        std::filesystem::remove(Host("vesk.cfg"));
        vesk_ = ::StartVesk(dir_, {}, size.Width, size.Height);
        ASSERT_TRUE(vesk_->WaitForText("0 drawings")) << vesk_->Screen();
        Keys("M-d", "Add a drawing");
        Keys("Escape", "F10 Menu");
        Keys("M-r", "Show by Client");
        Keys("Escape", "F10 Menu");
        Keys("M-g", "Show totals");
        Keys("c", "File type");
        Text("*.dxf");
        ASSERT_TRUE(vesk_->WaitForText("*.dxf")) << vesk_->Screen();
        vesk_->SendKeys("Enter");
        Gone("File type");
        EXPECT_EQ(static_cast<int>(vesk_->Rows().size()), size.Height);
        Leave();
        EXPECT_NE(FileText(Host("vesk.cfg")).find("*.DXF"), std::string::npos);
    }
}
