/*
 * Checks how the program setting is split and what happens when it is launched. The launch tests
 * store a setting, send cmLaunch and then look at three traces: files the script left on the
 * temporary drive, the order of calls noted by the recording driver, and the words on the screen.
 * A launch saves the catalogue first, then suspends the terminal, starts the program, resumes and
 * redraws.
 */
#include "settings/launch.h"

#include <filesystem>

#include "support/catalogue_access.h"

#include "settings_fixture.h"

namespace {

// Leaves one line for each argument, then the directory it ran in. The relative file name puts the
// result in that directory as well, and exit code 3 lets a test show that a failing exit is not
// reported.
constexpr const char* kMarkScript =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > launched.txt\n"
    "pwd >> launched.txt\n"
    "exit 3\n";

// The brackets keep word borders visible: "a b" as one argument gives [a b], as two it gives
// [a][b], and no arguments give an empty text.
std::string Words(const std::vector<std::string>& words) {
    std::string all;
    for (const auto& w : words)
        all += "[" + w + "]";
    return all;
}

}  // namespace

// Runs of blanks separate words and outer blanks are dropped. A letter with a colon or a backslash
// in the program marks a DOS path; "1:2" has a digit before the colon and does not count, nor does
// a path with forward slashes.
TEST(LaunchCommand, TheSettingSplitsIntoProgramAndArguments) {
    struct Case {
        std::string setting;
        std::string program;
        std::string arguments;
        bool dosPath;
    } cases[] = {
        {"c:\\acad.bat", "c:\\acad.bat", "", true},
        {"C:ACAD", "C:ACAD", "", true},
        {"tools\\run.sh -a  b", "tools\\run.sh", "[-a][b]", true},
        {"vim notes.txt", "vim", "[notes.txt]", false},
        {"/usr/bin/env", "/usr/bin/env", "", false},
        {"  c:\\x.bat  one ", "c:\\x.bat", "[one]", true},
        {"1:2", "1:2", "", false},
        {"", "", "", false},
        {"   ", "", "", false},
    };
    for (const auto& c : cases) {
        const TLaunchCommand command = ParseLaunchCommand(c.setting);
        EXPECT_EQ(command.Program, c.program) << '"' << c.setting << '"';
        EXPECT_EQ(Words(command.Arguments), c.arguments) << '"' << c.setting << '"';
        EXPECT_EQ(command.DosPath, c.dosPath) << '"' << c.setting << '"';
    }
}

TEST_F(SettingsTest, LaunchRunsADosPathWithItsArgumentsAndBringsTheScreenBack) {
    WriteHostFile("bin/mark.sh", kMarkScript);
    std::filesystem::permissions(HostPath("bin/mark.sh"), std::filesystem::perms::owner_all);
    Start();
    // The case differs from bin/mark.sh on the host on purpose: a DOS path must be found whatever
    // its case.
    Settings->AtPut(ProgramSetting, "c:\\BIN\\Mark.SH one  two");
    // Resume copies this counter to CellsAtResume, so the difference checked below holds only what
    // was drawn after the program ended: at least 80 x 25 = 2000 cells.
    Screen->CellsWritten = 0;
    Command(cmLaunch);

    std::ifstream marker(HostPath("launched.txt"));
    std::string first, second, dir;
    std::getline(marker, first);
    std::getline(marker, second);
    std::getline(marker, dir);
    EXPECT_EQ(first, "one");
    EXPECT_EQ(second, "two");
    // Both sides are made canonical because pwd may spell the temporary directory differently when
    // a symbolic link leads to it.
    EXPECT_EQ(std::filesystem::canonical(dir), std::filesystem::canonical(root_))
        << "it starts in the current directory";
    EXPECT_EQ(Driver->Calls, "suspend resume invalidate ");
    // Redrawn whole after the terminal came back; a non-zero exit is no error to report.
    EXPECT_GE(Screen->CellsWritten - Driver->CellsAtResume, 80u * 25u);
    EXPECT_FALSE(Driver->RanDry()) << "a message box was shown";
    EXPECT_EQ(Row(0).substr(0, 38), "  Drawings  Reports  General          ");
}

// A DOS path that is missing, on an unknown drive or a directory is refused before the terminal is
// touched. Lack of execute permission, an unsuitable file format or an unknown plain command shows
// only on starting, so those cases also expect the terminal to be resumed.
TEST_F(SettingsTest, ProgramsThatCannotBeStartedAreReportedWithTheReason) {
    WriteHostFile("bin/plain.sh", "#!/bin/sh\ntouch ran.txt\n");
    std::filesystem::permissions(HostPath("bin/plain.sh"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
    WriteHostFile("acad.bat", "@echo off\r\nacad\r\n");
    // Execute permission is granted here so that the start fails over the file's contents, not
    // over access.
    std::filesystem::permissions(HostPath("acad.bat"), std::filesystem::perms::owner_all);
    Start();
    struct Case {
        std::string setting;
        std::string reason;
        std::string calls;  // the terminal is handed over only to start a program
    } cases[] = {
        {"c:\\nothing.bat", "file not found", ""},
        {"c:\\nowhere\\x.sh", "the directory does not exist", ""},
        {"c:\\bin", "it is a directory", ""},
        {"q:\\acad.exe", "invalid drive", ""},
        {"c:\\bin\\plain.sh", "access denied", "suspend resume invalidate "},
        {"c:\\acad.bat", "it is not a program this system can run (a DOS program or batch file?).",
         "suspend resume invalidate "},
        {"no-such-program-of-vesk --x", "file not found", "suspend resume invalidate "},
        {"", "No program to launch is set", ""},
    };
    for (const auto& c : cases) {
        Settings->AtPut(ProgramSetting, c.setting);
        Driver->Calls.clear();
        Driver->Pause();
        // Queued before the command, because the message box takes its key while the command is
        // still running.
        Driver->Key(kbEnter);
        Command(cmLaunch);
        // With an empty setting there is no name to put in front, so the reason stands alone.
        const std::string message =
            c.setting.empty() ? c.reason : c.setting + " could not be started: " + c.reason;
        EXPECT_NE(ShownWords().find(message), std::string::npos) << ShownWords();
        EXPECT_EQ(Driver->Calls, c.calls) << c.setting;
        EXPECT_FALSE(Driver->RanDry()) << c.setting;
    }
    EXPECT_FALSE(HostFileExists("ran.txt"));
}

TEST_F(SettingsTest, TerminalThatCannotBeHandedOverRunsNothing) {
    WriteHostFile("mark.sh", kMarkScript);
    std::filesystem::permissions(HostPath("mark.sh"), std::filesystem::perms::owner_all);
    Start();
    Settings->AtPut(ProgramSetting, "c:\\mark.sh");
    // The script itself could run, which leaves the refused Suspend as the only reason for the
    // message.
    Driver->SuspendWorks = false;
    Driver->Pause();
    Driver->Key(kbEnter);
    Command(cmLaunch);
    EXPECT_NE(ShownWords().find(
                  "c:\\mark.sh could not be started: the terminal could not be handed over."),
              std::string::npos)
        << ShownWords();
    EXPECT_FALSE(HostFileExists("launched.txt"));
}

// The launched program may never hand the terminal back (its window is closed): what was
// changed is saved before it starts. When that fails the user chooses whether to go on.
TEST_F(SettingsTest, LaunchSavesTheCatalogueFirst) {
    // The script notes whether vesk.dat exists at the moment it runs. Looking from the test
    // afterwards could not tell a save before the launch from one after it.
    WriteHostFile(
        "bin/look.sh",
        "#!/bin/sh\nif test -f vesk.dat; then echo saved; else echo unsaved; fi > seen\n");
    std::filesystem::permissions(HostPath("bin/look.sh"), std::filesystem::perms::owner_all);
    // An answer of 0 means that no question is expected and no key is queued.
    const struct {
        const char* name;
        bool diskFull;
        uint16_t answer;
        bool launched;
    } cases[] = {
        {"saved", false, 0, true},
        {"not saved, launch anyway", true, kbEnter, true},
        {"not saved, stay", true, kbEsc, false},
    };
    Start();
    Settings->AtPut(ProgramSetting, "c:\\BIN\\look.sh");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the case before would make a skipped save or launch look like a done one.
        std::filesystem::remove(HostPath("vesk.dat"));
        std::filesystem::remove(HostPath("seen"));
        Drawings()->Insert(
            std::make_unique<TDrawing>(TDrawingData{}, std::string("C:\\") + c.name));
        // Reports the insertion as a change, so that there is something to save before the launch.
        TheCatalogue().NoteChange();
        io_.DiskFull = c.diskFull;
        Driver->Calls.clear();
        if (c.answer != 0) {
            Driver->Pause();
            Driver->Key(c.answer);
        }
        Command(cmLaunch);
        // Lifted before the checks so that later writes, in the next case or on closing, succeed
        // again.
        io_.DiskFull = false;
        EXPECT_EQ(HostFileExists("vesk.dat"), !c.diskFull);
        const auto seen = ReadHostFile("seen");
        EXPECT_EQ(std::string(seen.begin(), seen.end()), !c.launched  ? ""
                                                         : c.diskFull ? "unsaved\n"
                                                                      : "saved\n");
        // Staying must leave the driver untouched: the question is asked before the terminal is
        // handed over.
        EXPECT_EQ(Driver->Calls.empty(), !c.launched);
        if (c.diskFull) {
            EXPECT_NE(ShownWords().find("vesk.dat could not be written"), std::string::npos);
            EXPECT_NE(ShownWords().find("Launch the program all the same?"), std::string::npos);
        }
    }
}
