/*
 * Runs two vesk sessions in tmux on one catalogue directory and checks what the second may do
 * while the first holds it. The fixture's dir_ is what they share: the two drawings to add, the
 * lock VESK.LCK and the saved vesk.dat. StartSecond answers the in-use message with M-g to go on
 * with changes or M-r to read only; the tests then check the screens and the files left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "vesk_e2e.h"

namespace {

// The number stored just before a drawing's name; 0 when the name is not there.
int NumberOf(const std::vector<unsigned char>& catalogue, const std::string& name) {
    // The length byte is part of the search, so PLAN.DWG does not match at the end of a longer
    // name such as MYPLAN.DWG.
    std::vector<unsigned char> part{static_cast<unsigned char>(name.size())};
    part.insert(part.end(), name.begin(), name.end());
    const auto at = std::search(catalogue.begin(), catalogue.end(), part.begin(), part.end());
    // The four bytes before the match are the record mark 100 and the number. The distance is
    // checked first, or a match near the start would read before the buffer.
    if (at == catalogue.end() || at - catalogue.begin() < 4 || *(at - 4) != 100)
        return 0;
    // Low byte first: bytes 2 and 1 give 2 | (1 << 8) = 258.
    return *(at - 2) | (*(at - 1) << 8);
}

// Adds the nth file of the picker's list with the client typed.
void AddDrawing(TmuxSession& vesk, int nth, const std::string& client) {
    AddThroughPicker(vesk, nth, "PLAN.DWG", client, "1 drawings");
}

class SharingEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        std::ofstream(dir_.Path() / "HOUSE.DWG") << "house";
        std::ofstream(dir_.Path() / "PLAN.DWG") << "plan";
    }
    // A second vesk on the catalogue that the first holds: told who has it, it answers with key.
    std::unique_ptr<TmuxSession> StartSecond(const std::string& key) {
        auto second = StartVesk(dir_);
        // These are EXPECTs because gtest's ASSERT macros need a void function; the tests check
        // HasFailure() before going on.
        EXPECT_TRUE(second->WaitForText("is in use by")) << second->Screen();
        EXPECT_TRUE(second->WaitForText("(process")) << second->Screen();
        second->SendKeys(key);
        EXPECT_TRUE(second->WaitForText("OK")) << second->Screen();
        second->SendKeys("Enter");
        EXPECT_TRUE(second->WaitForText("0 drawings")) << second->Screen();
        return second;
    }

    TTempDir dir_;
};

TEST_F(SharingEndToEnd, TwoSessionsBothAddADrawingAndBothAreSavedWithTheirOwnNumbers) {
    auto first = StartVesk(dir_);
    ASSERT_TRUE(first->WaitForText("0 drawings")) << first->Screen();
    ASSERT_TRUE(std::filesystem::exists(dir_.Path() / "VESK.LCK"));
    auto second = StartSecond("M-g");
    ASSERT_FALSE(HasFailure());

    AddDrawing(*first, 0, "First Ltd");
    AddDrawing(*second, 1, "Second Ltd");
    // The first saves and ends before the second does, so the second's save meets a catalogue
    // changed since it was read.
    first->SendKeys("M-x");
    ASSERT_TRUE(first->WaitForText("vesk-ended-0")) << first->Screen();
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "VESK.LCK")) << "the first lets go";
    second->SendKeys("M-x");
    ASSERT_TRUE(second->WaitForText("saved by someone else")) << second->Screen();
    second->SendKeys("Enter");
    ASSERT_TRUE(second->WaitForText("vesk-ended-0")) << second->Screen();

    const auto saved = FileBytes(dir_.Path() / "vesk.dat");
    const int house = NumberOf(saved, "HOUSE.DWG");
    const int plan = NumberOf(saved, "PLAN.DWG");
    // A missing name gives 0, so without these two checks one lost drawing would still pass as a
    // different number.
    EXPECT_GT(house, 0);
    EXPECT_GT(plan, 0);
    EXPECT_NE(house, plan);
    // The mark 101 fills bytes 0 and 1; the count starts at byte 2, low byte first.
    EXPECT_EQ(saved[2], 2) << "two drawings";

    // The next session finds both, and nobody holding the catalogue.
    auto third = StartVesk(dir_);
    ASSERT_TRUE(third->WaitForText("2 drawings")) << third->Screen();
    EXPECT_EQ(third->Screen().find("in use by"), std::string::npos);
    third->SendKeys("M-x");
    ASSERT_TRUE(third->WaitForText("vesk-ended-0")) << third->Screen();
}

TEST_F(SharingEndToEnd, AReadOnlySessionSaysSoAndRefusesChanges) {
    auto first = StartVesk(dir_);
    ASSERT_TRUE(first->WaitForText("0 drawings")) << first->Screen();
    auto second = StartSecond("M-r");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(second->WaitForText("Read only")) << second->Screen();
    second->SendKeys("M-d");
    ASSERT_TRUE(second->WaitForText("Add a drawing")) << second->Screen();
    second->SendKeys("a");
    ASSERT_TRUE(second->WaitForText("cannot be added")) << second->Screen();
    second->SendKeys("Enter");
    second->SendKeys("M-x");
    ASSERT_TRUE(second->WaitForText("vesk-ended-0")) << second->Screen();
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "VESK.LCK")) << "the first's lock stays";
    first->SendKeys("M-x");
    ASSERT_TRUE(first->WaitForText("vesk-ended-0")) << first->Screen();
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "vesk.dat"));
}

}  // namespace
