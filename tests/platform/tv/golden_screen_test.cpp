/*
 * Tests ShowsBlock, which compares a rectangle of a CP437 screen with a picture drawn in a raw
 * string. The first test checks the verdict over a table of rectangles and pictures, the second
 * the wording of a failure.
 */
#include "support/golden_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small screen in CP437: a framed box with a blank column before it.
const std::vector<std::string> kRows = {
    " \xC9\xCD\xCD\xCD\xCD\xBB  ",
    " \xBA ok \xBA  ",
    " \xC8\xCD\xCD\xCD\xCD\xBC  ",
};

}  // namespace

TEST(GoldenScreen, ABlockMatchesTheRectangleItShows) {
    // Rectangles leave out their right and bottom edges, so {1, 0, 7, 3} covers columns 1 to 6 of
    // rows 0 to 2. The indentation of the closing line is what gets stripped from the picture, and
    // a space beyond it counts as a blank cell.
    const struct {
        const char* name;
        TRect area;
        const char* block;
        bool shows;
    } cases[] = {
        {"the box, indented as the closing line says",
         {1, 0, 7, 3},
         R"(
            ╔════╗
            ║ ok ║
            ╚════╝
            )",
         true},
        {"a blank first column is kept",
         {0, 0, 7, 2},
         R"(
             ╔════╗
             ║ ok ║
            )",
         true},
        {"the blank column left out",
         {0, 0, 7, 2},
         R"(
            ╔════╗
            ║ ok ║
            )",
         false},
        {"one character differs",
         {1, 0, 7, 3},
         R"(
            ╔════╗
            ║ OK ║
            ╚════╝
            )",
         false},
        {"rows below the screen are blank",
         {1, 2, 7, 4},
         R"(
            ╚════╝

            )",
         true},
        {"a row too few",
         {1, 0, 7, 3},
         R"(
            ╔════╗
            ║ ok ║
            )",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<bool>(ShowsBlock(kRows, c.area, c.block)), c.shows) << c.name;
}

TEST(GoldenScreen, AFailureShowsBothBlocksWithTheDifferingRowsMarked) {
    const auto result = ShowsBlock(kRows, {1, 0, 7, 3}, R"(
        ╔════╗
        ║ OK ║
        ╚════╝
        )");
    ASSERT_FALSE(result);
    // The whole message is compared. The differing row is marked in both blocks, and the screen's
    // CP437 bytes come out as UTF-8.
    EXPECT_EQ(std::string(result.message()),
              "the screen's rectangle (1,0)-(7,3) shows\n"
              "   |╔════╗\n"
              " > |║ ok ║\n"
              "   |╚════╝\n"
              "where the test wants\n"
              "   |╔════╗\n"
              " > |║ OK ║\n"
              "   |╚════╝\n");
}
