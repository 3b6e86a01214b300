#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "catalogue/catalogue_file.h"
#include "platform/dos/temp_tree.h"
#include "program/commands.h"
#include "support/catalogue_access.h"

namespace {

constexpr uint16_t kAltD = 0x2000;

// The loaded drawing's client becomes Zeta: a change only a save can keep.
void ChangeTheDrawing() {
    TDrawingData data;
    data.Client = "Zeta";
    Drawings()->At(0)->ApplyData(data);
}

bool Holds(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos;
}

void PostCommand(THeadlessDriver& driver, uint16_t command) {
    driver.Post(CommandEvent(command));
}

struct LeaveCase {
    const char* name;
    TLeaveRequest request;
    // Brings the program to where the request finds it; the screen then shows shown.
    std::function<void(THeadlessDriver&)> reach;
    const char* shown;
};

const LeaveCase kLeaveCases[] = {
    {"TermAtTheDesktop", TLeaveRequest::Terminate, [](THeadlessDriver&) {}, "1 drawings"},
    {"HangUpInAnOpenMenu", TLeaveRequest::HangUp, [](THeadlessDriver& d) { d.Key(kAltD); },
     "Add a drawing"},
    {"TermInAChooser", TLeaveRequest::Terminate,
     [](THeadlessDriver& d) { PostCommand(d, cmRemoveDrawing); }, "A.DWG"},
    {"HangUpInAQuestionBox", TLeaveRequest::HangUp,
     [](THeadlessDriver& d) {
         PostCommand(d, cmRemoveDrawing);
         d.Key(kbEnter);
     },
     "Do you really want to delete"},
};

class LeaveRequestTest : public AppTest, public ::testing::WithParamInterface<LeaveCase> {};

}  // namespace

// Whatever is open when a signal asks the program to end, it unwinds without taking more
// input, answers no question (the removal asked about does not happen) and saves on the way.
TEST_P(LeaveRequestTest, EndsWhateverIsOpenAndTheExitSavesTheChange) {
    const LeaveCase& c = GetParam();
    WriteHostFile("vesk.dat", OneDrawingCatalogue());
    Start();
    ChangeTheDrawing();
    c.reach(*Driver);
    Driver->Pause();
    Driver->RequestLeave(c.request);
    Driver->Key(kbEnter);  // would answer a question: must stay unread
    Run();
    EXPECT_TRUE(Driver->EverShown(c.shown)) << "the request came too early";
    EXPECT_EQ(Driver->Remaining(), 1u);
    EXPECT_EQ(App->Done(), "");
    App.reset();
    const auto saved = ReadHostFile("vesk.dat");
    EXPECT_TRUE(Holds(saved, "Zeta"));
    EXPECT_TRUE(Holds(saved, "A.DWG"));
}

INSTANTIATE_TEST_SUITE_P(Places, LeaveRequestTest, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nobody can answer after a signal: a save that fails then is handed back for the terminal
// the program was started from, and says only what is true of the file.
TEST_F(AppTest, AFailedSaveAfterASignalAsksNothingAndIsHandedBack) {
    const struct {
        const char* name;
        bool oldFile;
        TLeaveRequest request;
    } cases[] = {
        {"hang-up, old file", true, TLeaveRequest::HangUp},
        {"terminate, no file before", false, TLeaveRequest::Terminate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(HostPath("vesk.dat"));
        if (c.oldFile)
            WriteHostFile("vesk.dat", OneDrawingCatalogue());
        StartAgain();
        if (c.oldFile)
            ChangeTheDrawing();
        else
            Drawings()->Insert(std::make_unique<TDrawing>(TDrawingData{}, "C:\\NEW.DWG"));
        TheCatalogue().NoteChange();
        Io.FailAt(FaultyIo::Step::Write, ENOSPC);
        Driver->Pause();
        Driver->RequestLeave(c.request);
        Run();
        const std::string unsaved = App->Done();
        App.reset();
        EXPECT_NE(unsaved.find("vesk.dat could not be written"), std::string::npos) << unsaved;
        EXPECT_EQ(unsaved.find("old file") != std::string::npos, c.oldFile) << unsaved;
        EXPECT_FALSE(Driver->EverShown("could not be written"));
        EXPECT_EQ(HostFileExists("vesk.dat"), c.oldFile);
    }
}

// A catalogue that cannot be saved at the end is written whole to the first place that takes
// it, so that a hang-up loses nothing: beside the catalogue, else in the home directory, the XDG
// state directory, $TMPDIR, and /tmp; each is named by its host path.
TEST_F(AppTest, ACatalogueThatCannotBeSavedAtTheEndIsWrittenElsewhere) {
    const std::filesystem::path home = HostPath("home");
    const std::filesystem::path state = HostPath("state");
    const std::filesystem::path tmp = HostPath("tmp");
    for (const auto& dir : {home, state, tmp})
        std::filesystem::create_directories(dir);
    const ScopedEnv homeEnv("HOME", home.c_str());
    const ScopedEnv stateEnv("XDG_STATE_HOME", state.c_str());
    const ScopedEnv tmpEnv("TMPDIR", tmp.c_str());
    const struct {
        const char* name;
        int failingWrites;
        std::filesystem::path host;  // empty for nowhere
    } cases[] = {
        {"beside the catalogue", 1, HostPath("vesk.dat.unsaved")},
        {"in the home directory", 2, home / "vesk.dat.unsaved"},
        {"in the state directory", 3, state / "vesk" / "vesk.dat.unsaved"},
        {"in the temporary directory", 4, tmp / "vesk.dat.unsaved"},
        {"nowhere", 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& place : cases) {
            if (!place.host.empty())
                std::filesystem::remove(place.host);
        }
        WriteHostFile("vesk.dat", OneDrawingCatalogue());
        StartAgain();
        ChangeTheDrawing();
        TheCatalogue().NoteChange();
        Io.FailAt(FaultyIo::Step::Write, ENOSPC, 1, c.failingWrites);
        Driver->Pause();
        Driver->RequestLeave(TLeaveRequest::HangUp);
        Run();
        const std::string unsaved = App->Done();
        App.reset();
        Io.FailAt(FaultyIo::Step::None, 0);
        EXPECT_EQ(ReadHostFile("vesk.dat"), OneDrawingCatalogue()) << "the old file stays";
        if (c.host.empty()) {
            EXPECT_NE(unsaved.find("No copy"), std::string::npos) << unsaved;
            EXPECT_FALSE(HostFileExists("vesk.dat.unsaved"));
            continue;
        }
        EXPECT_NE(unsaved.find("written to " + c.host.string() + "."), std::string::npos)
            << unsaved;
        const std::vector<uint8_t> rescued = ReadHostFile(c.host.string());
        EXPECT_TRUE(Holds(rescued, "Zeta")) << "the change is in the copy";
        EXPECT_TRUE(Holds(rescued, "A.DWG"));
    }
}

// Alt-X with a save that fails: Yes tries again, No leaves knowingly, Cancel stays in the
// program (and a later Alt-X saves).
TEST_F(AppTest, AFailedSaveOnTheWayOutKeepsTheProgramOpenUntilTheUserChooses) {
    const struct {
        const char* name;
        std::vector<uint16_t> answer;
        bool saved;
    } cases[] = {
        {"yes: again", {kbEnter}, true},
        {"no: leave", {kbTab, kbEnter}, false},
        {"cancel: stay, then leave", {kbEsc, kbAltX}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = OneDrawingCatalogue();
        WriteHostFile("vesk.dat", file);
        App.reset();
        Renew();
        InitSettingsStore();
        Start();
        ChangeTheDrawing();
        Io.FailAt(FaultyIo::Step::Write, ENOSPC);
        Driver->Key(kbAltX);
        Driver->Pause();
        for (const uint16_t key : c.answer)
            Driver->Key(key);
        Driver->Key(kbF10);  // left over: the program has ended before it
        Driver->Key(kbEsc);
        Run();
        EXPECT_TRUE(Driver->EverShown("vesk.dat could not be written"));
        EXPECT_TRUE(Driver->EverShown("Yes tries again"));
        EXPECT_EQ(Driver->Remaining(), 2u);
        EXPECT_EQ(App->Done(), "");
        App.reset();
        const auto bytes = ReadHostFile("vesk.dat");
        EXPECT_EQ(Holds(bytes, "Zeta"), c.saved);
        if (!c.saved) {
            EXPECT_EQ(bytes, file);
        }
        Driver->ClearRanDry();
        while (Driver->Remaining() > 0) {
            TEvent event;
            Driver->WaitEvent(event, 0);
        }
    }
}

TEST_F(AppTest, StartTellsWhenNoFileCanBeMadeBesideTheCatalogue) {
    WriteHostFile("vesk.dat", OneDrawingCatalogue());
    // The lock and the catalogue open one file each (there are no settings); the trial file is
    // next.
    Io.FailAt(FaultyIo::Step::Open, EROFS, 3);
    Driver->Pause();
    Driver->Key(kbEnter);
    Start();
    EXPECT_TRUE(Driver->EverShown("The catalogue cannot be saved in C:\\"));
    EXPECT_TRUE(Driver->EverShown("access denied"));
    EXPECT_EQ(Text(60, 0, 20), "1 drawings          ");
    // The trial leaves nothing behind; the session's lock stays while it runs.
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("")))
        EXPECT_THAT(entry.path().filename().string(), testing::AnyOf("vesk.dat", "VESK.LCK"));
}
