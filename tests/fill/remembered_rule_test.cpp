/*
 * Checks that the last path rule and its directory are kept in the file vesk.rule. RememberRule
 * writes them as two lines and returns an empty text, or a message if writing failed;
 * ReadRememberedRule gives them back, or an empty pair when there is no file or it cannot be read.
 */
#include "fill/remembered_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue_fixture.h"

namespace {

class RememberedRuleTest : public CatalogueTest {};

}  // namespace

TEST_F(RememberedRuleTest, TheRuleAndItsDirectoryComeBackAsTheyWereKept) {
    EXPECT_EQ(ReadRememberedRule(), TRememberedRule{});
    // An empty rule where none was kept makes no file.
    EXPECT_EQ(RememberRule({"", "C:\\"}), "");
    EXPECT_FALSE(HostFileExists("vesk.rule"));

    const TRememberedRule rule{"{client}\\{product}", "C:\\CLIENTS"};
    EXPECT_EQ(RememberRule(rule), "");
    EXPECT_EQ(HostText("vesk.rule"), "{client}\\{product}\r\nC:\\CLIENTS\r\n");
    EXPECT_EQ(ReadRememberedRule(), rule);

    // Cleared, the empty rule is the last one.
    EXPECT_EQ(RememberRule({"", "C:\\CLIENTS"}), "");
    EXPECT_EQ(ReadRememberedRule(), (TRememberedRule{"", "C:\\CLIENTS"}));
}

TEST_F(RememberedRuleTest, OnlyTheStartOfAnyFileIsReadAndEachTextIsCut) {
    // The lines end in a bare line feed here, which must be read as well as the CR LF that is
    // written.
    WriteHostFile("vesk.rule",
                  "*\\{client}\nC:\\" + std::string(200, 'D') + "\n" + std::string(1 << 20, 'x'));
    const TRememberedRule read = ReadRememberedRule();
    EXPECT_EQ(read.Rule, "*\\{client}");
    // Each text holds at most 79 characters: the three of "C:\" and 76 of the 200 letters.
    EXPECT_EQ(read.Dir, "C:\\" + std::string(76, 'D'));

    WriteHostFile("vesk.rule", std::string(1 << 20, '{'));
    // With no line end in reach the rule takes its 79 characters and the directory stays empty.
    EXPECT_EQ(ReadRememberedRule(), (TRememberedRule{std::string(79, '{'), ""}));
}

TEST_F(RememberedRuleTest, AFileThatCannotBeWrittenIsToldAndTheOldOneStays) {
    const TRememberedRule kept{"{client}", "C:\\A"};
    ASSERT_EQ(RememberRule(kept), "");
    io_.DiskFull = true;
    // The rule it holds already: nothing to write, nothing to tell.
    EXPECT_EQ(RememberRule(kept), "");
    const std::string failure = RememberRule({"{product}", "C:\\B"});
    EXPECT_NE(failure.find("vesk.rule could not be written"), std::string::npos) << failure;
    EXPECT_EQ(ReadRememberedRule(), kept);

    io_.DiskFull = false;
    // The file is still there, but unreadable it counts as no rule at all.
    io_.UnreadableName = "vesk.rule";
    EXPECT_EQ(ReadRememberedRule(), TRememberedRule{});
}
