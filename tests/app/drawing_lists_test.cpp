#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "app_shots.h"
#include "platform/dos/temp_tree.h"
#include "program/commands.h"
#include "support/events.h"
#include "support/stored_records.h"

namespace {

// Every list of drawings: the status line notes the focused drawing's path and client, and F3
// opens it with the user's program.
class DrawingListsTest : public AppShotTest {
  protected:
    DrawingListsTest() {
        WriteHostFile("vesk.dat",
                      CatalogueBytes({{.Number = 1, .Name = "A.DWG", .Client = "ACME"},
                                      {.Number = 2, .Name = "B.DWG", .Client = "BETA"}}));
        WriteHostFile("A.DWG", "a");
        WriteHostFile("B.DWG", "b");
        const std::string record = WriteHostFile(
            "record", "#!/bin/sh\necho \"$@\" > '" + HostPath("args").string() + "'\n");
        chmod(record.c_str(), 0755);
        open_ = std::make_unique<ScopedEnv>("VESK_OPEN_COMMAND", record.c_str());
    }

    // The arguments the program was given; empty when it never ran.
    std::string Opened() const {
        for (int i = 0; i < 200 && HostText("args").empty(); ++i)
            poll(nullptr, 0, 10);
        return HostText("args");
    }

    // Runs the keys after the command (a Pause after each: a shot), then F3 and Esc.
    void RunList(uint16_t command, const std::vector<uint16_t>& keys) {
        Start();
        Driver->Post(CommandEvent(command));
        for (const uint16_t key : keys) {
            Driver->Key(key);
            Driver->Pause();
        }
        Driver->Key(kbF3);
        Driver->Pause();
        Driver->Key(kbEsc);
        Driver->Key(kbAltX);
        Run();
    }

    std::unique_ptr<ScopedEnv> open_;
};

}  // namespace

TEST_F(DrawingListsTest, TheChooserNotesTheFocusedDrawingAndF3OpensIt) {
    RunList(cmOpenDrawing, {kbHome, kbDown});
    const int first = FirstShotHolding(" F3 Open \xB3 C:\\A.DWG  ACME");
    ASSERT_GE(first, 0) << ShotDump(2);
    EXPECT_GT(FirstShotHolding(" F3 Open \xB3 C:\\B.DWG  BETA", static_cast<size_t>(first)), first);
    EXPECT_EQ(Opened(), HostPath("B.DWG").string() + "\n");
    EXPECT_FALSE(Driver->RanDry());
}

TEST_F(DrawingListsTest, FindNotesTheFocusedDrawingAndF3OpensIt) {
    RunList(cmFindDrawings, {CharKey('b'), kbDown});
    // "b" finds B.DWG alone, by its name and by its client.
    const int shown = FirstShotHolding("F3 Open  Enter Display \xB3 C:\\B.DWG  BETA");
    ASSERT_GE(shown, 0) << ShotDump(2);
    EXPECT_EQ(Opened(), HostPath("B.DWG").string() + "\n");
}

TEST_F(DrawingListsTest, AReportOnTheScreenNotesTheFocusedDrawingAndF3OpensIt) {
    RunList(cmShowByClient, {kbEnter, kbEnter, kbDown});  // the screen, the whole range
    const int first = FirstShotHolding(" F3 Open \xB3 C:\\A.DWG  ACME");
    ASSERT_GE(first, 0) << ShotDump(3);
    EXPECT_GT(FirstShotHolding(" F3 Open \xB3 C:\\B.DWG  BETA", static_cast<size_t>(first)), first);
    EXPECT_EQ(Opened(), HostPath("B.DWG").string() + "\n");
}
