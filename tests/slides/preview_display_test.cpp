/*
 * Checks what is shown for a drawing according to what its files offer: a slide if there is one,
 * otherwise the preview stored in the drawing, otherwise the information box. Each display test
 * writes files to the temporary drive C:, catalogues a drawing, queues the key that ends the
 * display and calls ShowDrawing. The outcome is read from the presenter's log, from the count of
 * previews opened and from the view found on top when the key was taken. The last test opens files
 * through the drives directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "display_fixture.h"
#include "platform/tv/program.h"
#include "previews/preview.h"
#include "slides/display.h"
#include "slides/dos_file_reader.h"
#include "slides/preview_screen.h"
#include "slides/slide_view.h"
#include "support/test_data.h"

namespace {

using display_test::CellText;
using display_test::DisplayTest;
using slides_test::SlideBuilder;
using slides_test::SlideX;
using slides_test::SlideY;

// The display with drawings whose previews are read through the drives, as the program does.
class PreviewDisplay : public DisplayTest {
  protected:
    PreviewDisplay() {
        // Wraps the opener for DOS paths to count its calls, so a test can tell that a preview was
        // not even looked for.
        SetPreviewSourceOpener([this](const std::string& path) {
            ++opened;
            return OpenDosSource(path);
        });
        Driver->onTake = [this](const TEvent&) {
            auto* dialog = dynamic_cast<TDialog*>(TView::TheTopView);
            // Noted while the key is being handed out, because the view is gone once ShowDrawing
            // returns. A dialog is recorded by its title, which for the information box is the
            // drawing's path.
            tops.push_back(dynamic_cast<TSlideView*>(TView::TheTopView) != nullptr
                               ? "slide view"
                               : (dialog ? dialog->Title : ""));
        };
    }
    // The opener holds a pointer to this fixture, so it is taken out before the members it uses
    // are destroyed.
    ~PreviewDisplay() override { SetPreviewSourceOpener({}); }

    int opened = 0;
    std::vector<std::string> tops;  // what each event found on top
};

// The preview goes to the presenter as the file holds it, for it to place beside the facts at
// the window's size; the facts are those over a slide without the empty rows between them.
TEST_F(PreviewDisplay, ADrawingWithoutASlideShowsItsPreviewBesideItsFacts) {
    // The samples cover both picture formats, several sizes and a DXF beside the DWG files.
    const char* samples[] = {
        "acadsharp/sample_AC1014.dwg",  // BMP 184 x 66
        "acadsharp/sample_AC1018.dwg",
        "acadsharp/sample_AC1021.dwg",  // BMP 256 x 94
        "acadsharp/sample_AC1027.dwg",  // PNG 256 x 94
        "acadsharp/empty.dwg",          // PNG 256 x 91
        "ezdxf/dimtad-dimjust.dwg",     // PNG 512 x 318
        "ezdxf/807_1.dwg",              // BMP 512 x 265
        "ezdxf/text_fonts.dxf",         // BMP 64 x 33
    };
    for (const char* sample : samples) {
        SCOPED_TRACE(sample);
        Log = {};
        tops.clear();
        const std::string bytes = SampleDrawing(sample);
        WriteHostFile("HOUSE.DWG", bytes);
        // The same bytes are read from memory to get the expected picture, independently of the
        // path through the drives that ShowDrawing takes.
        dos::MemorySource source(bytes);
        const auto preview = previews::ReadPreview(source);
        ASSERT_TRUE(preview);
        TDrawing& house = AddDrawing("C:\\HOUSE.DWG");
        // Queued first because ShowDrawing returns after a key has ended the display.
        Driver->Key(kbEsc);
        ShowDrawing(house);

        ASSERT_EQ(Log.besideShows, 1);
        EXPECT_EQ(Log.leaves, 1);
        ASSERT_EQ(tops.size(), 1u);
        EXPECT_EQ(tops[0], "slide view");
        // Equal width and pixels mean that the picture reached the presenter unscaled.
        EXPECT_EQ(Log.lastPicture.Width, preview->Width);
        EXPECT_EQ(Log.lastPicture.Pixels, preview->Pixels);
        // The facts in rows 0 to 8, in the standard colours, in the screen's pixels and as text.
        const vga::IndexedImage& screen = Log.last;
        // With the empty rows left out, a fact moves up to half its row in the full overlay: the
        // prompt from 14 to 7, the product from 8 to 4 and the number from 2 to 1.
        EXPECT_EQ(CellText(screen, 7, 28, 23, 2, 0), "Press a key to continue");
        EXPECT_EQ(CellText(screen, 4, 15, 17, 1, 0), "Product:  Gearbox");
        EXPECT_EQ(CellText(screen, 1, 15, 11, 1, 0), "Number:   7");
        // The first cell of the prompt, in pixels. Row 1 of each glyph in the test font is all
        // foreground, so the column within the cell does not matter.
        EXPECT_EQ(screen.At(28 * 8 + 3, 7 * 16 + 1), 2);
        EXPECT_EQ(Log.lastText.At(6, 15).Char, 'C');
        const vga::CellRect bounds = Log.lastText.Bounds();
        EXPECT_EQ(bounds.Top, 0);
        // The bottom and right bounds are exclusive: the text fills rows 0 to 8 and columns 10 to
        // 69.
        EXPECT_EQ(bounds.Bottom, 9);
        EXPECT_EQ(bounds.Left, 10);
        EXPECT_EQ(bounds.Right, 70);
        for (int y = 9 * 16; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(screen.At(x, y), 0) << "nothing below the facts: " << x << "," << y;
        // Frees the drawing before the next sample is catalogued under the same path; house is not
        // valid after this.
        Drawings()->AtFree(Drawings()->IndexOf(&house));
    }
}

TEST_F(PreviewDisplay, ASlideComesBeforeThePreviewAndNeitherGivesTheInformationBox) {
    WriteHostFile("HOUSE.DWG", SampleDrawing("acadsharp/sample_AC1018.dwg"));
    WriteHostFile(
        "HOUSE.sld",
        SlideBuilder().Vector(SlideX(100), SlideY(400), SlideX(200), SlideY(400)).End().Bytes());
    TDrawing& house = AddDrawing("C:\\HOUSE.DWG");
    Driver->Key(kbEsc);
    ShowDrawing(house);
    EXPECT_EQ(Log.shows, 1);
    EXPECT_EQ(Log.rgbShows, 0);
    // The middle of the slide's one line, which runs from 100 to 200 at height 400. It has colour
    // 2, the green the facts leave set.
    EXPECT_EQ(Log.last.At(150, 400), 2);
    EXPECT_EQ(opened, 0);

    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // the drawing's file; none when missing
    } cases[] = {
        {"a header entry only", SampleDrawing("acadsharp/BLOCKPOLARPARAMETER.dwg")},
        {"a damaged block", SampleDrawing("acadsharp/sample_AC1018.dwg").substr(0, 5000)},
        {"no file", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log = {};
        tops.clear();
        // Removes the file of the case before, without which the last case would still find one.
        std::filesystem::remove(root_ / "GARAGE.DWG");
        if (c.bytes)
            WriteHostFile("GARAGE.DWG", *c.bytes);
        TDrawing& garage = AddDrawing("C:\\GARAGE.DWG");
        Driver->Key(kbEnter);
        ShowDrawing(garage);
        EXPECT_EQ(Log.shows, 0);
        ASSERT_EQ(tops.size(), 1u);
        EXPECT_EQ(tops[0], "C:\\GARAGE.DWG");
        Drawings()->AtFree(Drawings()->IndexOf(&garage));
    }
}

TEST_F(PreviewDisplay, WithoutAVgaThePreviewIsNeverRead) {
    // Replaces the fixture's machine by one without a presenter. The file written next does hold a
    // preview, so a count of zero shows that it was not tried, not that it was missing.
    UseMachine(false);
    WriteHostFile("HOUSE.DWG", SampleDrawing("acadsharp/sample_AC1018.dwg"));
    TDrawing& house = AddDrawing("C:\\HOUSE.DWG");
    Driver->Key(kbEnter);
    ShowDrawing(house);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0], "C:\\HOUSE.DWG");
}

TEST_F(PreviewDisplay, DrawingsAreOpenedThroughTheDrivesForReadingOnly) {
    const std::string bytes = SampleDrawing("acadsharp/sample_AC1032.dwg");
    const std::string host = WriteHostFile("House.Dwg", bytes);
    // With write permission gone, opening the file for writing as well would fail for an ordinary
    // user.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read);
    // The name on disk is in mixed case, so this also needs the drives to match names without
    // regard to case.
    const auto source = OpenDosSource("C:\\HOUSE.DWG");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Size(), bytes.size());
    EXPECT_EQ(source->Read(0x1C0, 4), bytes.substr(0x1C0, 4));
    // Two bytes remain where four are asked for. A read past the end gives nothing, not a shorter
    // piece.
    EXPECT_EQ(source->Read(bytes.size() - 2, 4), std::nullopt);
    EXPECT_TRUE(previews::ReadPreview(*source));
    // A missing file, an unknown drive and a bare directory all give a null source, which a caller
    // must check for.
    EXPECT_EQ(OpenDosSource("C:\\GARAGE.DWG"), nullptr);
    EXPECT_EQ(OpenDosSource("Q:\\HOUSE.DWG"), nullptr);
    EXPECT_EQ(OpenDosSource("C:\\"), nullptr);
}

}  // namespace
