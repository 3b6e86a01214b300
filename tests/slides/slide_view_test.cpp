#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display_fixture.h"
#include "platform/tv/program.h"
#include "program/commands.h"
#include "slides/display.h"
#include "slides/slide_view.h"
#include "support/environment.h"
#include "support/events.h"

namespace {

using display_test::CellText;
using display_test::DisplayTest;
using slides_test::SlideBuilder;
using slides_test::SlideX;
using slides_test::SlideY;

// A line along row 400 in the colour the screen starts the slide with, one along row 420 in
// colour 14.
std::string TwoLineSlide() {
    return SlideBuilder()
        .Vector(SlideX(100), SlideY(400), SlideX(200), SlideY(400))
        .Colour(14)
        .Vector(SlideX(100), SlideY(420), SlideX(200), SlideY(420))
        .End()
        .Bytes();
}

// What the program was doing each time the key test was asked.
struct KeyTest {
    uint8_t mode;
    int mouseHidden;
};

// What was on top when an event was taken.
struct Taken {
    uint16_t what;
    std::string topTitle;  // "" for a slide view
    bool slideView;
    uint8_t mode;
    std::string desktopRow;
};

class SlideRun : public DisplayTest {
  protected:
    SlideRun() {
        WriteHostFile("HOUSE.sld", TwoLineSlide());
        House = &AddDrawing("C:\\HOUSE.DWG");
        Driver->onKeyPending = [this] {
            keyTests.push_back({Machine->Mode(), MouseHiddenCount()});
        };
        Driver->onTake = [this](const TEvent& e) {
            TView* top = TView::TheTopView;
            auto* dialog = dynamic_cast<TDialog*>(top);
            taken.push_back({e.What, dialog ? dialog->Title : std::string(),
                             dynamic_cast<TSlideView*>(top) != nullptr, Machine->Mode(), Row(10)});
        };
        before = Screen->Buffer();
    }

    // The whole input was used, and the last of it closed the last modal view.
    void ExpectScriptUsedUp() {
        EXPECT_TRUE(Driver->events.empty());
        EXPECT_FALSE(Driver->ranDry);
    }
    // The status line shows the information dialog's hints until the next idle call.
    void ExpectTextScreenBackAfterIdle() {
        App->Idle();
        ExpectTextScreenBack();
    }
    void ExpectTextScreenBack() {
        EXPECT_EQ(Machine->Mode(), 0x03);
        EXPECT_EQ(MouseHiddenCount(), 0);
        EXPECT_TRUE(Screen->Buffer().Cells() == before.Cells());
        EXPECT_EQ(TView::TheTopView, nullptr);
    }

    TDrawing* House = nullptr;  // owned by Drawings
    TScreenBuffer before;
    std::vector<KeyTest> keyTests;
    std::vector<Taken> taken;
};

TEST_F(SlideRun, AnyKeyEndsTheGraphicsScreenAndClosesTheView) {
    for (uint16_t key : {kbEsc, kbEnter, kbSpace, uint16_t{0x1E61}, kbF1, kbDown, kbDel}) {
        SCOPED_TRACE(key);
        Log = {};
        keyTests.clear();
        taken.clear();
        Driver->Key(key);
        ShowDrawing(*House);

        EXPECT_EQ(Log.shows, 1);
        EXPECT_EQ(Log.leaves, 1);
        ASSERT_EQ(Log.last.Width, 640);
        EXPECT_EQ(CellText(Log.last, 14, 28, 23, 2, 0), "Press a key to continue");
        EXPECT_EQ(Log.last.At(150, 400), 2);  // before any colour record: the overlay's green
        EXPECT_EQ(Log.last.At(150, 420), 14);
        ASSERT_FALSE(keyTests.empty());
        for (const KeyTest& t : keyTests) {
            EXPECT_EQ(t.mode, 0x12);
            EXPECT_EQ(t.mouseHidden, 1);
        }
        // The key stayed queued through the graphics and was read by the view's modal run.
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_TRUE(taken[0].slideView);
        EXPECT_EQ(taken[0].mode, 0x03);
        ExpectScriptUsedUp();
        ExpectTextScreenBack();
    }
}

// A signal while the slide waits for its key: the slide ends without one, the text screen
// comes back, and nothing more is read.
TEST_F(SlideRun, ALeaveRequestEndsTheSlideWithoutAKey) {
    Driver->Click({5, 5});  // input that is no key: the slide would wait on
    Driver->onKeyPending = [this] {
        if (Driver->keyPendingCalls == 3)
            Driver->leave = TLeaveRequest::HangUp;
    };
    ShowDrawing(*House);
    EXPECT_EQ(Log.shows, 1);
    EXPECT_EQ(Log.leaves, 1);
    EXPECT_EQ(Driver->events.size(), 2u);
    EXPECT_FALSE(Driver->ranDry);
    EXPECT_EQ(Machine->Mode(), 0x03);
}

TEST_F(SlideRun, MouseInputDoesNotEndTheGraphicsScreen) {
    Driver->Click({40, 12});
    Driver->Click({2, 24});
    Driver->onKeyPending = [this] {
        keyTests.push_back({Machine->Mode(), MouseHiddenCount()});
        if (keyTests.size() == 5)
            Driver->Key('q');
    };
    ShowDrawing(*House);

    // The key tests that saw only mouse input waiting left the graphics up.
    ASSERT_GE(keyTests.size(), 5u);
    for (const KeyTest& t : keyTests)
        EXPECT_EQ(t.mode, 0x12);
    EXPECT_EQ(Log.shows, 1);
    // The clicks reached the view after the graphics and did not close it; the key did.
    ASSERT_EQ(taken.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(taken[static_cast<size_t>(i)].what & evMouse);
        EXPECT_TRUE(taken[static_cast<size_t>(i)].slideView);
    }
    EXPECT_EQ(taken[4].what, evKeyDown);
    ExpectScriptUsedUp();
    ExpectTextScreenBack();
}

TEST_F(SlideRun, StatusLineKeysEndTheGraphicsButTheNextKeyClosesTheView) {
    for (uint16_t key : {kbF10, kbAltX}) {
        SCOPED_TRACE(key);
        Log = {};
        taken.clear();
        Driver->Key(key);
        Driver->Key(kbEnter);
        ShowDrawing(*House);

        EXPECT_EQ(Log.shows, 1);
        EXPECT_EQ(Log.leaves, 1);
        ASSERT_EQ(taken.size(), 2u);
        // When the next key comes, the view is still up on the blank text screen.
        EXPECT_TRUE(taken[1].slideView);
        EXPECT_EQ(taken[1].mode, 0x03);
        EXPECT_EQ(taken[1].desktopRow, std::string(80, ' '));
        ExpectScriptUsedUp();
        ExpectTextScreenBack();
        EXPECT_EQ(App->EndState, 0);  // Alt-X did not end the program
    }
}

TEST_F(SlideRun, ARedrawWhileTheClosingKeyIsAwaitedDoesNotShowTheSlideAgain) {
    Driver->Key(kbF10);
    TEvent resized = CommandEvent(cmScreenResized);
    Driver->onTake = [&](const TEvent& e) {
        if (e.What == evKeyDown && e.KeyDown.KeyCode == kbF10)
            Driver->size = {100, 30};
    };
    Driver->events.push_back(resized);
    Driver->Key(kbEnter);
    ShowDrawing(*House);

    EXPECT_EQ(Log.shows, 1);
    EXPECT_EQ(Log.leaves, 1);
    ExpectScriptUsedUp();
    EXPECT_EQ(Machine->Mode(), 0x03);
    EXPECT_EQ(TView::TheTopView, nullptr);
    // The whole screen, at its new size, is drawn again.
    EXPECT_EQ(Screen->Size(), (TPoint{100, 30}));
    EXPECT_EQ(Row(0).substr(0, 28), "  Drawings  Reports  General");
    EXPECT_EQ(Row(10), std::string(100, '\xB2'));
}

// The width and height in each sixel image's raster attributes ("1;1;W;H), in order.
std::vector<std::pair<int, int>> SixelSizes(const std::string& bytes) {
    std::vector<std::pair<int, int>> sizes;
    for (size_t at = bytes.find("\x1bP"); at != std::string::npos;
         at = bytes.find("\x1bP", at + 2)) {
        const size_t raster = bytes.find("\"1;1;", at);
        int width = 0, height = 0;
        if (raster != std::string::npos &&
            std::sscanf(bytes.c_str() + raster, "\"1;1;%d;%d", &width, &height) == 2)
            sizes.emplace_back(width, height);
    }
    return sizes;
}

// The window changes while the slide waits for its key (seen by the driver's key test) or the
// terminal is taken back from another program: each time the picture is sent again, fitted.
TEST_F(SlideRun, AResizeWhileTheSlideWaitsShowsItAgainAtTheNewSize) {
    UseMachine([this] { return vga::MakeSixelPresenter(*Driver); });
    Driver->Click({40, 12});  // input, but no key: the slide stays
    int calls = 0;
    Driver->onKeyPending = [&] {
        ++calls;
        if (calls == 3) {
            Driver->size = {120, 41};
            ++Driver->screenChanges;
        } else if (calls == 6) {
            ++Driver->screenChanges;  // same size, but the terminal was cleared
        } else if (calls == 9) {
            Driver->Key(kbEnter);
        }
    };
    ShowDrawing(*House);

    EXPECT_EQ(SixelSizes(Driver->raw),
              (std::vector<std::pair<int, int>>{{512, 384}, {640, 480}, {640, 480}}));
    ExpectScriptUsedUp();
    ExpectTextScreenBack();
}

TEST_F(SlideRun, WithoutAVgaTheInformationDialogOpens) {
    UseMachine(false);
    Driver->Key(kbEnter);
    ShowDrawing(*House);

    EXPECT_EQ(Log.shows, 0);
    EXPECT_TRUE(keyTests.empty());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_FALSE(taken[0].slideView);
    EXPECT_EQ(taken[0].topTitle, "C:\\HOUSE.DWG");
    ExpectScriptUsedUp();
    ExpectTextScreenBackAfterIdle();
}

// Pictures asked for that the locale cannot show: the information box, and the status line
// says why while it is open.
TEST_F(SlideRun, WhereTheLocaleCannotShowThePictureTheStatusLineSaysWhy) {
    TEnvironmentScope environment;
    environment.Set("VESK_GRAPHICS", "text");
    environment.Set("TMUX", nullptr);
    environment.Set("LC_ALL", "C");
    UseMachine(vga::EnvironmentPresenterFactory(*Driver));
    std::string statusLine;
    // The status line follows the box at the idle call that comes while the user reads it.
    Driver->onTake = [&](const TEvent&) {
        App->Idle();
        statusLine = Row(Screen->Size().y - 1);
    };
    Driver->Key(kbEnter);
    ShowDrawing(*House);

    EXPECT_NE(statusLine.find("No picture: block symbols need a UTF-8 locale"), std::string::npos)
        << statusLine;
    ExpectScriptUsedUp();
    App->Idle();
    EXPECT_EQ(Row(Screen->Size().y - 1).find("No picture"), std::string::npos);
}

TEST_F(SlideRun, ASlideThatFailsOnceFoundLeavesGraphicsForTheInformationDialog) {
    struct Case {
        const char* what;
        std::optional<std::string> whole;  // what reading the whole slide gives
    } cases[] = {
        {"gone", std::nullopt},
        {"no slide any more", std::string("AutoCAD Slide\r\n\x1a\0\x56\x01", 19)},
        {"cut short", std::string("AutoCAD Slide", 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log = {};
        keyTests.clear();
        taken.clear();
        int reads = 0;
        SetSlideFileReader([&](const std::string& path, size_t maxBytes) {
            ++reads;
            return maxBytes == kSlideIdSize ? ReadDosFile(path, maxBytes) : c.whole;
        });
        Driver->Key(kbEnter);
        ShowDrawing(*House);

        EXPECT_EQ(reads, 2);
        EXPECT_EQ(Log.shows, 0);  // no graphics reached the user
        EXPECT_TRUE(keyTests.empty());
        ASSERT_EQ(taken.size(), 1u);  // the Enter closed the dialog, not the slide view
        EXPECT_FALSE(taken[0].slideView);
        EXPECT_EQ(taken[0].topTitle, "C:\\HOUSE.DWG");
        EXPECT_EQ(taken[0].mode, 0x03);
        ExpectScriptUsedUp();
        ExpectTextScreenBackAfterIdle();
    }
}

TEST_F(SlideRun, ASlideDeletedAfterItWasFoundShowsTheInformationDialog) {
    SetSlideFileReader([this](const std::string& path, size_t maxBytes) {
        std::optional<std::string> bytes = ReadDosFile(path, maxBytes);
        std::filesystem::remove(root_ / "HOUSE.sld");
        return bytes;
    });
    Driver->Key(kbEsc);
    ShowDrawing(*House);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].topTitle, "C:\\HOUSE.DWG");
    ExpectScriptUsedUp();
    ExpectTextScreenBackAfterIdle();
}

TEST_F(SlideRun, TheLoopComesBackOnEachDrawingShownUntilTheChooserGivesUp) {
    UseMachine(false);
    AddDrawing("C:\\ANNEX.DWG");
    // The catalogue: ANNEX.DWG, HOUSE.DWG.
    std::vector<int16_t> initials;
    std::vector<int16_t> answers = {1, 0, 0, -1};
    size_t next = 0;
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);
    Driver->Key(kbEnter);
    DisplayDrawingLoop([&](int16_t initial) {
        initials.push_back(initial);
        return answers[next++];
    });
    EXPECT_EQ(initials, (std::vector<int16_t>{0, 1, 0, 0}));
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].topTitle, "C:\\HOUSE.DWG");
    EXPECT_EQ(taken[1].topTitle, "C:\\ANNEX.DWG");
    EXPECT_EQ(taken[2].topTitle, "C:\\ANNEX.DWG");
    ExpectScriptUsedUp();
}

TEST_F(SlideRun, TheCommandChoosesFromTheCatalogueAndComesBackOnTheDrawingShown) {
    AddDrawing("C:\\ANNEX.DWG");  // no slide: its facts come in the dialog
    Driver->Key(kbDown);
    Driver->Key(kbEnter);  // HOUSE.DWG, the second entry
    Driver->Key('x');      // ends its slide
    Driver->Key(kbEnter);  // the chooser is back on HOUSE.DWG
    Driver->Key('x');
    Driver->Key(kbUp);
    Driver->Key(kbEnter);  // ANNEX.DWG
    Driver->Key(kbEnter);  // closes its dialog
    Driver->Key(kbEsc);    // and the chooser
    Message(App.get(), evCommand, cmDisplayDrawing, nullptr);

    EXPECT_EQ(Log.shows, 2);
    std::vector<std::string> tops;
    for (const Taken& t : taken)
        tops.push_back(t.slideView ? "slide" : t.topTitle);
    EXPECT_EQ(tops, (std::vector<std::string>{"Choose", "Choose", "slide", "Choose", "slide",
                                              "Choose", "Choose", "C:\\ANNEX.DWG", "Choose"}));
    ExpectScriptUsedUp();
    EXPECT_EQ(MouseHiddenCount(), 0);
    EXPECT_EQ(TView::TheTopView, nullptr);
}

TEST_F(SlideRun, TheCommandOnAnEmptyCatalogueShowsNothing) {
    Drawings()->FreeAll();
    Driver->Key(kbEnter);
    Message(App.get(), evCommand, cmDisplayDrawing, nullptr);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(Driver->events.size(), 1u);
}

TEST_F(SlideRun, NothingIsShownWhenTheChooserAnswersNoneAtOnce) {
    Driver->Key(kbEnter);
    int calls = 0;
    DisplayDrawingLoop([&](int16_t) {
        ++calls;
        return int16_t{-1};
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(Driver->events.size(), 1u);
    EXPECT_EQ(Log.shows, 0);
}

TEST_F(SlideRun, TheSavedTextScreenIsPutBackWhereTheScreenStillHasItsCells) {
    {
        TSlideView view(*House);
        std::fill(Screen->Buffer().Cells().begin(), Screen->Buffer().Cells().end(),
                  TScreenCell{'x', 0x4E});
    }
    EXPECT_TRUE(Screen->Buffer().Cells() == before.Cells());
    {
        TSlideView view(*House);
        Screen->Buffer().Resize(100, 20);
    }
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(Row(y).substr(0, 80), before.RowText(y)) << y;
        EXPECT_EQ(Row(y).substr(80), std::string(20, ' ')) << y;
    }
}

TEST_F(DisplayTest, SlidesAreReadThroughTheDrivesForReadingOnly) {
    std::filesystem::create_directories(root_ / "Plans");
    const std::string host = WriteHostFile("Plans/House.SLD", "0123456789");
    std::filesystem::permissions(host, std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadDosFile("C:\\PLANS\\HOUSE.sld", 100), "0123456789");
    EXPECT_EQ(ReadDosFile("C:\\PLANS\\HOUSE.sld", 4), "0123");
    EXPECT_EQ(ReadDosFile("C:\\PLANS\\HOUSE.sld", 0), "");
    EXPECT_EQ(ReadDosFile("C:\\PLANS\\GARAGE.sld", 100), std::nullopt);
    EXPECT_EQ(ReadDosFile("Q:\\HOUSE.sld", 100), std::nullopt);
}

}  // namespace
