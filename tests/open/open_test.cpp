/*
 * Checks how a drawing is handed to a program outside: how the command line is built from the
 * environment, what the program receives, and what the user is told when it cannot be started or
 * ends at once. The first two tests use the pure functions alone. The others write small shell
 * scripts as the user's program, start them through OpenDrawingFile or the menu command, and read
 * either the arguments a script recorded or the words of the message box.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_screen_fixture.h"
#include "controls/message_box.h"
#include "open/open_command.h"
#include "open/open_drawing.h"
#include "platform/dos/temp_tree.h"
#include "support/golden_screen.h"

TEST(OpenCommand, TheUsersProgramTakesThePathWhereItSaysOrLast) {
    // The blank in the name matters: the command is split into words, but the path put into it
    // must stay one word.
    const std::string path = "/home/u/plans/hall 2.dwg";
    using Words = std::vector<std::string>;
    // An unset variable (nullopt) is kept apart from an empty one, though both lead to the same
    // result here. An empty list of words means that there is nothing to run.
    struct Case {
        std::optional<std::string> command;
        bool graphical;
        Words words;
    } cases[] = {
        {"librecad", false, {"librecad", path}},
        {"viewer --file=%f -x", false, {"viewer", "--file=" + path, "-x"}},
        {"cmp %f %f", false, {"cmp", path, path}},
        {"  viewer\t -x  ", true, {"viewer", "-x", path}},  // split at blanks and tabs
        {"%fview", false, {"%fview", path}},                // the program's name stays as it is
        {std::nullopt, true, {"xdg-open", path}},
        {"   ", true, {"xdg-open", path}},  // blanks are no program
        {std::nullopt, false, {}},          // nothing to run: told
        {"", false, {}},
    };
    for (const Case& c : cases) {
        const TOpenEnvironment env{c.command, c.graphical};
        EXPECT_EQ(OpenCommandFor(path, env), c.words) << c.command.value_or("(unset)");
    }
}

// A variable that is set but empty counts as no display, as the last case shows.
TEST(OpenCommand, AGraphicalSessionIsADisplayOrAWaylandDisplay) {
    struct Case {
        const char* display;
        const char* wayland;
        bool graphical;
    } cases[] = {
        {":0", nullptr, true},
        {nullptr, "wayland-0", true},
        {nullptr, nullptr, false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // Made anew in each turn of the loop, so that the settings of one case do not reach the
        // next.
        const ScopedEnv display("DISPLAY", c.display);
        const ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedEnv command("VESK_OPEN_COMMAND", "viewer");
        const TOpenEnvironment env = ReadOpenEnvironment();
        EXPECT_EQ(env.Graphical, c.graphical) << (c.display ? c.display : "-");
        EXPECT_EQ(env.Command, std::optional<std::string>("viewer"));
    }
}

class OpenTest : public CatalogueScreenTest {
  protected:
    // A program that writes its arguments to args, one a line.
    std::string Recorder() const {
        // The quotes around $@ and $a keep an argument with blanks together, so that a path such
        // as "Hall Two.dwg" is recorded as one line.
        return Script("record", "for a in \"$@\"; do echo \"$a\"; done > '" +
                                    HostPath("args").string() + "'");
    }
    std::string Script(const std::string& name, const std::string& body) const {
        const std::string path = WriteHostFile(name, "#!/bin/sh\n" + body + "\n");
        // The file needs its execute permission to be started as a program by its path.
        chmod(path.c_str(), 0755);
        return path;
    }
    std::string Args() const {
        // The program runs on its own, so its file is waited for, up to 200 times 10 ms, or two
        // seconds. The shell creates the file before the first echo writes to it, hence the
        // further 20 ms before it is read.
        for (int i = 0; i < 200 && !HostFileExists("args"); ++i)
            poll(nullptr, 0, 10);
        poll(nullptr, 0, 20);
        return HostText("args");
    }
    // What the box shown while the script paused said; nothing when no box was shown.
    std::string Told(const std::string& command, const char* display = nullptr) {
        // An empty command stands for the variable not being set at all.
        const ScopedEnv open("VESK_OPEN_COMMAND", command.empty() ? nullptr : command.c_str());
        const ScopedEnv x("DISPLAY", display);
        const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        Driver->Pause();
        Driver->Key(kbEnter);
        OpenDrawingFile(*Drawings()->At(0));
        // The pause and the Enter are used up only if a box came up to take them. If they are
        // left, the message box below uses them, so that the next call starts with an empty
        // script.
        const bool boxed = Driver->Remaining() == 0;
        if (!boxed)
            MessageBox("nothing was told", mfOKButton);  // takes the Enter left in the script
        return boxed ? BoxWords(Driver->Flushed()) : std::string();
    }
};

TEST_F(OpenTest, TheDrawingsHostPathGoesToTheUsersProgram) {
    MakeDrawingFile("PLANS/Hall Two.dwg", 10);
    Catalogue("C:\\PLANS\\HALL TWO.DWG");  // the disk's spelling is found
    // Adding the drawing changed the catalogue. With that forgotten, the check at the end shows
    // whether opening a drawing marks it as changed.
    TheCatalogue().ForgetChanges();
    EXPECT_EQ(Told(Recorder() + " --view"), "");
    // The command has no %f, so the path comes after its own arguments, spelled as on the disk and
    // not in the catalogue's capitals.
    EXPECT_EQ(Args(), "--view\n" + HostPath("PLANS/Hall Two.dwg").string() + "\n");
    EXPECT_FALSE(CatalogDirty());
}

TEST_F(OpenTest, WhatKeepsADrawingFromOpeningIsTold) {
    MakeDrawingFile("HALL.DWG", 10);
    Catalogue("C:\\HALL.DWG");
    const std::string failing = Script("fail", "echo 'viewer: no such format' >&2; exit 3");
    // $$ is the shell's own process number, so the script ends by a signal and has no exit status
    // to report.
    const std::string killed = Script("killed", "kill -9 $$");
    struct Case {
        const char* what;
        std::string command;
        const char* display;
        std::string told;
    } cases[] = {
        {"no program and no graphical session", "", nullptr,
         "Set VESK_OPEN_COMMAND to the program, e.g. VESK_OPEN_COMMAND='librecad %f'"},
        {"a program that is not there", "vesk-no-such-viewer", ":0",
         "C:\\HALL.DWG could not be opened: the program \"vesk-no-such-viewer\" cannot be "
         "started (file not found). VESK_OPEN_COMMAND names the program that opens drawings."},
        {"a program that fails at once", failing, nullptr,
         "could not open C:\\HALL.DWG: it ended at once, with exit status 3: viewer: no such "
         "format."},
        {"a program killed at once", killed, nullptr, "it ended at once, stopped by signal 9."},
    };
    for (const Case& c : cases) {
        const std::string told = Told(c.command, c.display);
        // Only a part of the message is looked for: the last case, for instance, gives just the
        // end of its sentence.
        EXPECT_NE(told.find(c.told), std::string::npos) << c.what << "\n" << told;
    }
}

TEST_F(OpenTest, ADrawingWhoseFileHasGoneIsToldAndNotOpened) {
    Catalogue("C:\\GONE\\HALL.DWG");
    const std::string told = Told(Recorder());
    EXPECT_NE(told.find("C:\\GONE\\HALL.DWG cannot be opened: its file is not there any more."),
              std::string::npos)
        << told;
    // A program started by mistake would need a moment to write its file, so looking at once would
    // prove little.
    poll(nullptr, 0, 100);
    EXPECT_FALSE(HostFileExists("args"));
}

// The menu command picks drawings as Display does: the chooser comes back on the one opened.
TEST_F(OpenTest, TheMenuCommandOpensEachDrawingChosenUntilEsc) {
    MakeDrawingFile("A.DWG", 10);
    MakeDrawingFile("B.DWG", 10);
    Catalogue("C:\\A.DWG");
    Catalogue("C:\\B.DWG");
    const ScopedEnv open("VESK_OPEN_COMMAND", Recorder().c_str());
    // The whole visit is queued first: Down and Enter choose the second drawing, the pause catches
    // the chooser when it is back, and Esc ends the command.
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // B.DWG
    Driver->Pause();
    Driver->Key(kbEsc);
    OpenDrawing();
    // One line and no more: only the drawing chosen was handed over, and leaving with Esc opened
    // nothing.
    EXPECT_EQ(Args(), HostPath("B.DWG").string() + "\n");
    EXPECT_EQ(Driver->Remaining(), 0u);
    EXPECT_FALSE(Driver->RanDry());
    // The chooser came back on B.DWG, the second row of its list (screen row 5).
    EXPECT_EQ(Driver->Attr(6, 5), 0x2F) << ShownRow(5);
    // The same column one row higher, on A.DWG, must look different; otherwise the check before it
    // would also pass with no row marked out.
    EXPECT_NE(Driver->Attr(6, 4), 0x2F) << ShownRow(4);
}
