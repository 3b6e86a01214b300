// Fields from the path and from the drawings' own properties, as a user gets them: the built
// vesk in tmux on drawings made as the CAD programs write them, the catalogue checked in
// vesk.dat after leaving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "stored_catalogue.h"
#include "support/drawings_with_properties.h"
#include "vesk_e2e.h"

namespace {

// The stored entry of that name, or one that says it is missing.
TStoredEntry EntryNamed(const std::vector<TStoredEntry>& entries, const std::string& name) {
    // The match is exact, case included, and the first one wins. The entry is returned as a copy,
    // so a caller may pass a temporary list, as EntryNamed(Stored(), ...) does.
    for (const TStoredEntry& entry : entries)
        if (entry.Name == name)
            return entry;
    TStoredEntry missing;
    missing.Name = "<no " + name + ">";
    return missing;
}

// The order here is the order of every expected list below: client, product, salesman, comments. A
// field left blank in vesk.dat is expected as one space, not as an empty string.
std::vector<std::string> TextsOf(const TStoredEntry& e) {
    return {e.Client, e.Product, e.Salesman, e.Comments};
}

// The rows of the report's window that name the file (the status line names the focused one
// too), each from inside the window's frame.
std::vector<std::string> RowsNaming(const TmuxSession& vesk, const std::string& name) {
    // A row with the name but no frame is skipped. The cut is made in bytes, so frame.size() steps
    // over the whole UTF-8 character, and FieldBefore can count its columns from just inside the
    // window.
    const std::string frame = "\u2551";  // ║
    std::vector<std::string> rows;
    for (const std::string& row : vesk.Rows()) {
        const size_t inside = row.find(frame);
        if (inside != std::string::npos && row.find(name) != std::string::npos)
            rows.push_back(row.substr(inside + frame.size()));
    }
    return rows;
}

// The text between the number and the file name on a report's row, with no blanks around it.
std::string FieldBefore(const std::string& row, const std::string& name) {
    // The first six characters are taken as the number's column. With the name at position 20, the
    // field is the 14 characters from 6 to 19, then trimmed. A name that is missing or starts
    // before position 6 gives a marker text, which fails the comparison and shows why.
    const size_t end = row.find(name);
    if (end == std::string::npos || end < 6)
        return "<" + name + " not on the row>";
    std::string field = row.substr(6, end - 6);
    // The trailing blanks go first. On a field of blanks only, find_last_not_of gives npos, npos +
    // 1 wraps to 0 and the whole text is erased; the next erase then works on an empty string,
    // which is allowed.
    field.erase(field.find_last_not_of(' ') + 1);
    field.erase(0, field.find_first_not_of(' '));
    return field;
}

// Each test gets its own folder and session. The order is to write the drawings, settings and
// vesk.dat first, then Start, drive the screen, Quit, and only then read the files back.
class FillFieldsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
    }
    // The count, such as "0 drawings", shows that the catalogue has been loaded, so no key is sent
    // before the program is ready for it.
    void Start(const std::string& count) {
        vesk_ = StartVesk(dir_);
        ASSERT_TRUE(vesk_->WaitForText(count)) << vesk_->Screen();
    }
    // Waiting for the end marker, and not just sending the key, makes sure the program has
    // finished before the test reads vesk.dat or vesk.rule. The 0 in it also requires a normal
    // exit.
    void Quit() {
        vesk_->SendKeys("M-x");
        ASSERT_TRUE(vesk_->WaitForText("vesk-ended-0")) << vesk_->Screen();
    }
    std::vector<TStoredEntry> Stored() const {
        const auto stored = ReadStoredCatalogue(dir_.Path() / "vesk.dat");
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. An unreadable file gives an empty list, so later lookups find
        // no entry.
        EXPECT_TRUE(stored.has_value()) << "vesk.dat is not a whole catalogue";
        return stored.value_or(std::vector<TStoredEntry>{});
    }
    // Reports > Show by (letter) on the screen over the whole range: the report's rows shown.
    void ShowReport(const std::string& letter, const std::string& title) {
        // A fatal failure inside OpenReportRange leaves only that function. The wrapper ends this
        // one too, before Enter goes to the wrong window.
        ASSERT_NO_FATAL_FAILURE(OpenReportRange(*vesk_, letter));
        vesk_->SendKeys("Enter");
        ASSERT_TRUE(vesk_->WaitForText(title)) << vesk_->Screen();
    }
    // Waits until the title has left the screen, so that the keys that follow do not reach a
    // report that is still open.
    void CloseReport(const std::string& title) {
        vesk_->SendKeys("Escape");
        std::string last;
        ASSERT_TRUE(vesk_->WaitFor(
            [&](const std::string& s) { return s.find(title) == std::string::npos; }, last))
            << last;
    }

    // Declared before vesk_ and so destroyed after it: the session ends while its folder still
    // exists.
    TTempDir dir_;
    std::unique_ptr<TmuxSession> vesk_;
};

}  // namespace

// A folder tree arranged by client and product becomes, in one Add many with a path rule, a
// catalogue whose reports by client and by product show the right groups.
TEST_F(FillFieldsEndToEnd, OneAddManyWithARuleGivesReportsByClientAndProduct) {
    const std::filesystem::path clients = dir_.Path() / "clients";
    // None of these files holds properties, so each field found later can only have come from the
    // path.
    WriteFile(clients / "ACME" / "PUMP" / "p-101.dwg", "not read: a plain file");
    WriteFile(clients / "ACME" / "VALVE" / "v-7.dwg", "");
    WriteFile(clients / "BETA" / "PUMP" / "p-202.dwg", "");
    WriteFile(clients / "BETA" / "b-1.dwg", "");  // shallower: its client only
    Start("0 drawings");

    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add many drawings")) << vesk_->Screen();
    vesk_->SendKeys("m");
    ASSERT_TRUE(vesk_->WaitForText("Fields from the path")) << vesk_->Screen();
    vesk_->SendText("C:\\clients");
    vesk_->SendKeys("M-p");
    // The rule is matched against the folders below C:\clients. For ACME\PUMP\p-101.dwg it gives
    // the client ACME and the product PUMP; for BETA\b-1.dwg there is only one folder, so the
    // product stays blank.
    vesk_->SendText("{client}\\{product}");
    // Takes in the subdirectories. No drawing lies directly in C:\clients, so without this nothing
    // would be added.
    vesk_->SendKeys("M-s");
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(WaitForWords(*vesk_, "Added: 4")) << vesk_->Screen();
    // Client and product for three drawings make 6, and the client alone for b-1.dwg makes 7.
    EXPECT_TRUE(WaitForWords(*vesk_, "Fields filled: 7")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("4 drawings")) << vesk_->Screen();

    ShowReport("c", "Show by client");
    const std::vector<std::pair<std::string, std::string>> byClient = {
        {"p-101.dwg", "ACME"}, {"v-7.dwg", "ACME"}, {"b-1.dwg", "BETA"}, {"p-202.dwg", "BETA"}};
    for (const auto& [name, client] : byClient) {
        const std::vector<std::string> rows = RowsNaming(*vesk_, name);
        // Exactly one row means the drawing is neither left out nor listed twice. It has to be an
        // ASSERT, because rows[0] is read next.
        ASSERT_EQ(rows.size(), 1u) << name << "\n" << vesk_->Screen();
        EXPECT_EQ(FieldBefore(rows[0], name), client) << rows[0];
    }
    // Grouped: the rows in the order of their clients.
    const std::string screen = vesk_->Screen();
    // v-7.dwg belongs to ACME and b-1.dwg to BETA. Sorted by file name alone b-1.dwg would come
    // first, so this order can only come from the clients.
    EXPECT_LT(screen.find("v-7.dwg"), screen.find("b-1.dwg")) << screen;
    CloseReport("Show by client");

    ShowReport("p", "Show by product");
    const std::vector<std::pair<std::string, std::string>> byProduct = {
        {"p-101.dwg", "PUMP"}, {"p-202.dwg", "PUMP"}, {"v-7.dwg", "VALVE"}};
    for (const auto& [name, product] : byProduct) {
        const std::vector<std::string> rows = RowsNaming(*vesk_, name);
        ASSERT_EQ(rows.size(), 1u) << name << "\n" << vesk_->Screen();
        EXPECT_EQ(FieldBefore(rows[0], name), product) << rows[0];
    }
    // A drawing with a blank product is left out of the report by product, not listed under an
    // empty group.
    EXPECT_TRUE(RowsNaming(*vesk_, "b-1.dwg").empty()) << "a drawing without a product";
    CloseReport("Show by product");
    Quit();

    const std::vector<TStoredEntry> stored = Stored();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(TextsOf(EntryNamed(stored, "p-101.dwg")),
              (std::vector<std::string>{"ACME", "PUMP", " ", " "}));
    EXPECT_EQ(TextsOf(EntryNamed(stored, "b-1.dwg")),
              (std::vector<std::string>{"BETA", " ", " ", " "}));
    // The directory is stored as VESK writes paths, with the drive letter and backslashes, and not
    // as the path in the temporary folder.
    EXPECT_EQ(EntryNamed(stored, "v-7.dwg").Dir, "C:\\clients\\ACME\\VALVE");
    // The rule is offered again next time.
    EXPECT_EQ(FileText(dir_.Path() / "vesk.rule"), "{client}\\{product}\r\nC:\\clients\r\n");
}

// A .dxf and a .dwg with properties give their fields on Add and on Add many; what the user
// typed stays.
TEST_F(FillFieldsEndToEnd, AddAndAddManyTakeTheDrawingsPropertiesAndKeepWhatWasTyped) {
    WriteFile(dir_.Path() / "jobs" / "pump.dxf",
              DxfWithProperties("Pump P-101", {"Client=ACME", "Salesman=Jo"}));
    // The property name is in small letters here on purpose: "client" must fill the Client field
    // just as "Client" does.
    WriteFile(dir_.Path() / "jobs" / "valve.dwg",
              DwgWithProperties("Valve V-7", {{"client", "BETA"}, {"Product", "VALVE"}}));
    // The first setting is what the Add picker lists. *.D* takes in both the .dxf and the .dwg,
    // and the capitals of C:\JOBS must still find the folder jobs.
    const std::vector<uint8_t> settings = SettingsFileBytes({"C:\\JOBS\\*.D*", "", "Epson", "0"});
    dir_.Write("vesk.cfg", std::string(settings.begin(), settings.end()));
    Start("0 drawings");

    // Add: the drawing dialog of valve.dwg opens with what its properties give.
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add a drawing")) << vesk_->Screen();
    vesk_->SendKeys("a");
    ASSERT_TRUE(vesk_->WaitForText("valve.dwg")) << vesk_->Screen();
    // pump.dxf is listed first, so one step down reaches valve.dwg.
    vesk_->SendKeys("Down");
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("Valve V-7")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("BETA")) << vesk_->Screen();
    EXPECT_TRUE(vesk_->WaitForText("VALVE")) << vesk_->Screen();
    // The user changes the client and gives a salesman, then confirms.
    vesk_->SendKeys("End");
    // Four backspaces from the end remove the four letters of "BETA" before the new client is
    // typed.
    for (int i = 0; i < 4; ++i)
        vesk_->SendKeys("BSpace");
    vesk_->SendText("Beta Ltd");
    // The two tabs go from the client past the product to the salesman, leaving VALVE as the
    // properties gave it.
    vesk_->SendKeys("Tab");
    vesk_->SendKeys("Tab");
    vesk_->SendText("Sam");
    vesk_->SendKeys("M-o");
    ASSERT_TRUE(vesk_->WaitForText("1 drawings")) << vesk_->Screen();

    // Add many of the same directory: the other drawing, from its properties.
    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Add many drawings")) << vesk_->Screen();
    vesk_->SendKeys("m");
    ASSERT_TRUE(vesk_->WaitForText("Fields from the path")) << vesk_->Screen();
    vesk_->SendText("C:\\jobs");
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(WaitForWords(*vesk_, "Added: 1")) << vesk_->Screen();
    EXPECT_TRUE(WaitForWords(*vesk_, "Already in the catalogue: 1")) << vesk_->Screen();
    // pump.dxf gets its client, its salesman and, from its title, its comments. valve.dwg is
    // already in the catalogue and adds nothing to the count.
    EXPECT_TRUE(WaitForWords(*vesk_, "Fields filled: 3")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    ASSERT_TRUE(vesk_->WaitForText("2 drawings")) << vesk_->Screen();
    Quit();

    const std::vector<TStoredEntry> stored = Stored();
    // "Beta Ltd" replaces the client offered by the file, "Sam" fills a field the file had nothing
    // for, and the title has become the comments.
    EXPECT_EQ(TextsOf(EntryNamed(stored, "valve.dwg")),
              (std::vector<std::string>{"Beta Ltd", "VALVE", "Sam", "Valve V-7"}));
    EXPECT_EQ(TextsOf(EntryNamed(stored, "pump.dxf")),
              (std::vector<std::string>{"ACME", " ", "Jo", "Pump P-101"}));
}

// Drawings > Fill from the drawings fills what is empty in entries already catalogued, lists
// what it could not read, and keeps every text a user typed.
TEST_F(FillFieldsEndToEnd, FillFromTheDrawingsFillsOnlyWhatIsEmpty) {
    WriteFile(dir_.Path() / "jobs" / "pump.dxf",
              DxfWithProperties("Pump P-101", {"Client=ACME", "Salesman=Jo"}));
    WriteFile(dir_.Path() / "jobs" / "valve.dwg",
              DwgWithProperties("Valve V-7", {{"Client", "BETA"}, {"Product", "VALVE"}}));
    // Three cases in one run: pump.dxf has two fields already typed, valve.dwg has all four blank,
    // and gone.dwg is catalogued but has no file on the disk.
    dir_.Write("vesk.dat", CatalogueBytes({{.Number = 1,
                                            .Name = "pump.dxf",
                                            .Dir = "C:\\jobs",
                                            .Client = "Typed Ltd",
                                            .Comments = "typed comment"},
                                           {.Number = 2, .Name = "valve.dwg", .Dir = "C:\\jobs"},
                                           {.Number = 3, .Name = "gone.dwg", .Dir = "C:\\jobs"}}));
    Start("3 drawings");

    vesk_->SendKeys("M-d");
    ASSERT_TRUE(vesk_->WaitForText("Fill from the drawings")) << vesk_->Screen();
    vesk_->SendKeys("i");
    ASSERT_TRUE(vesk_->WaitForText("Fields from the path")) << vesk_->Screen();
    vesk_->SendKeys("Enter");  // no rule: the properties alone
    ASSERT_TRUE(WaitForWords(*vesk_, "Drawings looked at: 3")) << vesk_->Screen();
    // One for pump.dxf, where only the salesman was both blank and offered, and three for
    // valve.dwg: client, product and comments.
    EXPECT_TRUE(WaitForWords(*vesk_, "Fields filled: 4")) << vesk_->Screen();
    EXPECT_TRUE(WaitForWords(*vesk_, "Files that could not be read: 1")) << vesk_->Screen();
    vesk_->SendKeys("M-l");
    ASSERT_TRUE(vesk_->WaitForText("C:\\jobs\\gone.dwg: the file cannot be found"))
        << vesk_->Screen();
    // Escape closes the list of unread files and comes back to the summary, which needs its own
    // Enter.
    vesk_->SendKeys("Escape");
    ASSERT_TRUE(WaitForWords(*vesk_, "Drawings looked at: 3")) << vesk_->Screen();
    vesk_->SendKeys("Enter");
    std::string last;
    // The summary must be gone before Quit sends its key to the main screen.
    ASSERT_TRUE(vesk_->WaitFor(
        [](const std::string& s) { return s.find("looked at") == std::string::npos; }, last))
        << last;
    Quit();

    const std::vector<TStoredEntry> stored = Stored();
    // ACME and the title "Pump P-101" are not used, because both fields held typed text. The
    // product stays blank, since neither the user nor the file gave one.
    EXPECT_EQ(TextsOf(EntryNamed(stored, "pump.dxf")),
              (std::vector<std::string>{"Typed Ltd", " ", "Jo", "typed comment"}));
    EXPECT_EQ(TextsOf(EntryNamed(stored, "valve.dwg")),
              (std::vector<std::string>{"BETA", "VALVE", " ", "Valve V-7"}));
    EXPECT_EQ(TextsOf(EntryNamed(stored, "gone.dwg")),
              (std::vector<std::string>{" ", " ", " ", " "}));
}

TEST_F(FillFieldsEndToEnd, AReadOnlySessionRefusesToFill) {
    dir_.Write("vesk.dat", CatalogueBytes({{.Number = 1, .Name = "pump.dxf", .Dir = "C:"}}));
    // The file has a title to offer, so a fill that did go through would change the comments and
    // be seen in the last check.
    WriteFile(dir_.Path() / "pump.dxf", DxfWithProperties("Pump P-101"));
    Start("1 drawings");
    // The first session must still be running here: it is what makes the second one find the
    // catalogue in use.
    auto second = StartVesk(dir_);
    ASSERT_TRUE(second->WaitForText("is in use by")) << second->Screen();
    second->SendKeys("M-r");
    // Told once more that it is read-only, with OK.
    ASSERT_TRUE(WaitForWords(*second, "it is open read-only")) << second->Screen();
    second->SendKeys("Enter");
    std::string last;
    // Waits for the message about the other user to go, so that the menu key below reaches the
    // main screen.
    ASSERT_TRUE(second->WaitFor(
        [](const std::string& s) { return s.find("in use by") == std::string::npos; }, last))
        << last;
    EXPECT_TRUE(second->WaitForText("Read only")) << second->Screen();
    second->SendKeys("M-d");
    ASSERT_TRUE(second->WaitForText("Fill from the drawings")) << second->Screen();
    second->SendKeys("i");
    // The command can still be chosen in a read-only session; it answers with a message and
    // changes nothing.
    ASSERT_TRUE(WaitForWords(*second, "cannot be added, edited or removed")) << second->Screen();
    second->SendKeys("Enter");
    second->SendKeys("M-x");
    ASSERT_TRUE(second->WaitForText("vesk-ended-0")) << second->Screen();
    // The first session is closed last, so vesk.dat is read when neither program is running.
    Quit();
    EXPECT_EQ(TextsOf(EntryNamed(Stored(), "pump.dxf")),
              (std::vector<std::string>{" ", " ", " ", " "}));
}

namespace {

// The result of one run of the tool. RunExport fills it by position, so the order of the members
// matters.
struct TExportRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The environment is written as shell assignments in front of the command, so it holds for that
// run alone. Both texts go through the shell as they are, and the caller must quote the paths in
// them.
TExportRun RunExport(const TTempDir& scratch, const std::string& environment,
                     const std::string& arguments) {
    // Each run overwrites the same two files. Their texts are read before returning, so the result
    // of an earlier run stays usable after a later one.
    const auto out = scratch.Path() / "out", err = scratch.Path() / "err";
    const std::string command = environment + " " + std::string(VESK_EXPORT_BINARY) + " " +
                                arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), FileText(out), FileText(err)};
}

}  // namespace

// vesk-export --properties reads the drawings' files through the drives VESK uses.
TEST(FillFieldsExport, ThePropertiesColumnsComeFromTheFilesThroughVesksDrives) {
    // The catalogue lies in a folder that is not one of the drives, so the drawings can be found
    // only through the drive letters in their entries, not beside vesk.dat.
    TTempDir catalogue, drawings, home, scratch;
    // The comma and the quotes in the title test the quoting in both formats. The title "=1+1" of
    // the next drawing tests how a formula is written.
    WriteFile(drawings.Path() / "jobs" / "pump.dxf",
              DxfWithProperties("Pump, \"P-101\"", {"Client=ACME"}, "jsmith"));
    WriteFile(home.Path() / "valve.dwg", DwgWithProperties("=1+1", {}, "Sam"));
    catalogue.Write("vesk.dat",
                    CatalogueBytes({{.Number = 1, .Name = "pump.dxf", .Dir = "D:\\jobs"},
                                    {.Number = 2, .Name = "valve.dwg", .Dir = "C:"},
                                    {.Number = 3, .Name = "gone.dwg", .Dir = "D:"}}));
    // Drives are given as letter=folder, separated by semicolons: D:\jobs\pump.dxf is read from
    // jobs/pump.dxf in the drawings folder, and C:\valve.dwg from the home folder.
    const std::string environment = "HOME='" + home.Path().string() +
                                    "' VESK_DRIVES='C=" + home.Path().string() +
                                    ";D=" + drawings.Path().string() + "'";

    const TExportRun csv =
        RunExport(scratch, environment, "--properties '" + catalogue.Path().string() + "'");
    EXPECT_EQ(csv.Status, 0) << csv.Err;
    std::istringstream rows(csv.Out);
    std::string header, pump, valve, gone;  // in the catalogue's order
    // getline takes away only the line feed, so each expected row below still ends with the
    // carriage return.
    std::getline(rows, header);
    std::getline(rows, pump);
    std::getline(rows, valve);
    std::getline(rows, gone);
    EXPECT_EQ(header,
              "Number,File name,Directory,Full path,Kind,Size,Created,Updated,Client,Product,"
              "Salesman,Comments,Title,Subject,Author,Keywords,Last saved by\r");
    // A drawing whose file is missing keeps its row, with the five property columns empty, and the
    // run still ends with status 0.
    EXPECT_EQ(gone, "3,gone.dwg,D:,D:\\gone.dwg,Drawing,0,,,,,,,,,,,\r") << csv.Out;
    // The title is put in quotes and its own quotes are doubled. ACME does not appear: the Client
    // column shows the catalogue's field, which is blank, and the file's properties fill only the
    // columns from Title on.
    EXPECT_EQ(pump,
              "1,pump.dxf,D:\\jobs,D:\\jobs\\pump.dxf,Drawing,0,,,,,,,\"Pump, \"\"P-101\"\"\","
              "a subject,J. Smith,pump; water,jsmith\r")
        << csv.Out;
    EXPECT_EQ(valve,
              "2,valve.dwg,C:,C:\\valve.dwg,Drawing,0,,,,,,,\"'=1+1\",a subject,J. Smith,pump; "
              "water,Sam\r")
        << csv.Out;

    const TExportRun json =
        RunExport(scratch, environment, "--json --properties '" + catalogue.Path().string() + "'");
    EXPECT_EQ(json.Status, 0) << json.Err;
    // In JSON the quotes in the title are escaped with backslashes instead. The closing brace in
    // the text searched for shows that last_saved_by ends the drawing's object.
    EXPECT_NE(json.Out.find("\"title\": \"Pump, \\\"P-101\\\"\", \"subject\": \"a subject\", "
                            "\"author\": \"J. Smith\", \"keywords\": \"pump; water\", "
                            "\"last_saved_by\": \"jsmith\"}"),
              std::string::npos)
        << json.Out;

    // Without VESK_DRIVES, C: is the home directory, as for VESK itself.
    const TExportRun homed = RunExport(scratch, "HOME='" + home.Path().string() + "' VESK_DRIVES=",
                                       "--properties '" + catalogue.Path().string() + "'");
    EXPECT_EQ(homed.Status, 0) << homed.Err;
    EXPECT_NE(homed.Out.find(",\"'=1+1\",a subject,J. Smith,pump; water,Sam\r\n"),
              std::string::npos)
        << homed.Out;
    // With no folder for D: the properties of pump.dxf cannot be read, so its columns are empty,
    // though the same file gave them in the first run.
    EXPECT_NE(homed.Out.find("D:\\jobs\\pump.dxf,Drawing,0,,,,,,,,,,,\r\n"), std::string::npos)
        << homed.Out;
}
