/*
 * Checks how MessageBox and InputBox lay out their text and what they answer, on a headless
 * screen. Both calls block until answered, so a test queues its keys in Driver first and the call
 * then uses them up. A Pause before a key has the screen shown at that point, which lets a test
 * compare it after the box has closed.
 */
#include "controls/message_box.h"

#include "controls_fixture.h"
#include "support/golden_screen.h"

namespace {

// Where a message box shows on the 80 x 25 screen.
constexpr TRect kBoxArea{20, 8, 60, 17};

}  // namespace

TEST_F(ControlsTest, ConfirmationIsTitledWarningWithYesAndNo) {
    Driver->Pause();
    Driver->Key(kbEnter);
    // The literal is split because \x takes in every hex digit that follows it: joined, \x03D
    // would be one character. The \x03 in front centres the text.
    EXPECT_EQ(MessageBox("\x03"
                         "Do you really want to delete C:\\A.DWG",
                         mfConfirmation | mfYesButton | mfNoButton),
              cmYes);
    // The box is 40 x 9, centred on the desktop (rows 1 to 23): screen columns 20 to 59.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), kBoxArea, R"(
        ╔═[■]══════════ Warning ═══════════════╗
        ║                                      ║
        ║     Do you really want to delete     ║
        ║               C:\A.DWG               ║
        ║                                      ║
        ║                                      ║
        ║           Yes   ▄     No    ▄        ║
        ║         ▀▀▀▀▀▀▀▀▀   ▀▀▀▀▀▀▀▀▀        ║
        ╚══════════════════════════════════════╝
        )"));
}

TEST_F(ControlsTest, NoticeButtonIsCentredAndEscapeCancels) {
    Driver->Pause();
    Driver->Key(kbEsc);
    // Esc answers cmCancel though the box has no Cancel button. Without a leading \x03 the text
    // starts at the left margin.
    EXPECT_EQ(MessageBox("C:\\A.DWG is now deleted", mfInformation | mfOKButton), cmCancel);
    // Every box is titled so, whatever its kind.
    EXPECT_TRUE(ShowsBlock(Driver->Flushed(), kBoxArea, R"(
        ╔═[■]══════════ Warning ═══════════════╗
        ║                                      ║
        ║  C:\A.DWG is now deleted             ║
        ║                                      ║
        ║                                      ║
        ║                                      ║
        ║                 OK    ▄              ║
        ║               ▀▀▀▀▀▀▀▀▀              ║
        ╚══════════════════════════════════════╝
        )"));
}

TEST_F(ControlsTest, AnswersAreTheButtonsCommands) {
    // Yes has the focus when the box opens, so Enter alone takes it and one Tab moves to No.
    struct Case {
        std::vector<uint16_t> keys;
        uint16_t result;
    } cases[] = {
        {{kbEnter}, cmYes},
        {{kbTab, kbEnter}, cmNo},
        {{AltKey('n')}, cmNo},
        {{kbEsc}, cmCancel},
    };
    for (const auto& c : cases) {
        for (const uint16_t key : c.keys)
            Driver->Key(key);
        EXPECT_EQ(MessageBox("Sure?", mfConfirmation | mfYesButton | mfNoButton), c.result);
    }
}

TEST_F(ControlsTest, ALongMessageGrowsTheBoxSoEveryWordShows) {
    // At 58 characters the path is longer than the 38 columns inside a 40-wide box, so the box
    // must widen to show it unbroken.
    const std::string path = "C:\\PROJECTS\\CLIENTS\\A_VERY_LONG_CLIENT_NAME\\DRAWINGS\\X.DWG";
    const std::string message =
        path + " no longer exists! Do you want to delete it from the database?";
    Driver->Pause();
    Driver->Key(kbEsc);
    MessageBox(message, mfConfirmation | mfYesButton | mfNoButton);
    EXPECT_TRUE(ShownAnywhere(path));
    for (const char* word : {"longer", "exists!", "Do", "delete", "database?"}) {
        EXPECT_TRUE(ShownAnywhere(word)) << word;
    }
}

TEST_F(ControlsTest, InputBoxKeepsTheTextWhenCancelled) {
    std::string text = "old";
    Driver->Type("new");
    Driver->Key(kbEsc);
    EXPECT_EQ(InputBox("Save to file", "File name", text, 64), cmCancel);
    EXPECT_EQ(text, "old");

    // Accepting an empty line gives cmOK, so the returned command, not the text, tells it from a
    // cancel.
    Driver->Key(kbEnter);
    std::string empty;
    EXPECT_EQ(InputBox("Save to file", "File name", empty, 64), cmOK);
    EXPECT_EQ(empty, "");

    // The text is still "old" here. Typing replaces it whole instead of adding to it.
    Driver->Type("report.txt");
    Driver->Key(kbEnter);
    EXPECT_EQ(InputBox("Save to file", "File name", text, 64), cmOK);
    EXPECT_EQ(text, "report.txt");
}
