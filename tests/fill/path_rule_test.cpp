/*
 * Checks the path rule, a text whose levels say which field each directory name fills.
 * ReadPathRule turns the text into levels or into a problem with its position, PathRuleProblem
 * makes the user's message of it, and PathRuleText writes a rule back as text. FillFromPath then
 * matches the levels with the directories of a relative path, from the left.
 */
#include "fill/path_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using L = TRuleLevel;

}  // namespace

// Levels are parted by either slash, and capitals and the blanks around a level do not matter. A
// text of blanks alone is a valid rule without levels.
TEST(PathRule, TextsThatAreRules) {
    struct Case {
        const char* text;
        std::vector<TRuleLevel> levels;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"{client}", {L::Client}},
        {"{client}\\{product}", {L::Client, L::Product}},
        {"{CLIENT}/{Product}", {L::Client, L::Product}},
        {" * \\ {salesman} \\{comments}", {L::Skip, L::Salesman, L::Comments}},
        {"*\\*\\{client}", {L::Skip, L::Skip, L::Client}},
    };
    for (const Case& c : cases) {
        const TPathRuleReading reading = ReadPathRule(c.text);
        EXPECT_TRUE(reading.Ok()) << c.text << ": " << reading.Problem;
        EXPECT_EQ(reading.Rule.Levels, c.levels) << c.text;
    }
}

TEST(PathRule, TextsThatAreNotRulesSayWhere) {
    struct Case {
        const char* text;
        // Counted from 1: "{client}" takes characters 1 to 8 and the backslash is 9, so
        // "{prodcut}" starts at 10. Blanks before a level are skipped, which puts the second
        // {Client} at 12.
        size_t at;
        const char* problem;
    } cases[] = {
        {"{client}\\{prodcut}", 10, "\"{prodcut}\" is none of"},
        {"{client", 1, "\"{client\" is none of"},
        {"client", 1, "\"client\" is none of"},
        {"{client}\\\\{product}", 10, "a level of the rule is empty"},
        {"{client}\\", 10, "a level of the rule is empty"},
        {"\\{client}", 1, "a level of the rule is empty"},
        {"{client}\\  {Client}", 12, "{client} is named twice"},
        {"{client}x", 1, "\"{client}x\" is none of"},
    };
    for (const Case& c : cases) {
        const TPathRuleReading reading = ReadPathRule(c.text);
        EXPECT_FALSE(reading.Ok()) << c.text;
        EXPECT_EQ(reading.At, c.at) << c.text;
        EXPECT_NE(reading.Problem.find(c.problem), std::string::npos)
            << c.text << ": " << reading.Problem;
    }
    const std::string text = "{client}\\{prodcut}";
    EXPECT_EQ(PathRuleProblem(text, ReadPathRule(text)),
              "Fields from the path \"{client}\\{prodcut}\" cannot be used: at character 10, "
              "\"{prodcut}\" is none of {client}, {product}, {salesman}, {comments} and *.");
}

TEST(PathRule, ItsTextReadsBackAsTheSameRule) {
    // The rules are compared, not the texts: writing gives lower-case names, backslashes and no
    // blanks, so the third text does not come back letter for letter.
    for (const char* text : {"", "{client}", " * / {Product} \\{comments}"}) {
        const TPathRule rule = ReadPathRule(text).Rule;
        EXPECT_EQ(ReadPathRule(PathRuleText(rule)).Rule, rule) << text;
    }
    EXPECT_EQ(PathRuleText(ReadPathRule("*/{CLIENT}").Rule), "*\\{client}");
}

TEST(PathRule, DirectoriesFillTheFieldsTheirLevelsName) {
    const TPathRule rule = ReadPathRule("{client}\\*\\{product}\\{comments}").Rule;
    struct Case {
        const char* dir;
        const char* client;
        const char* product;
        const char* comments;
    } cases[] = {
        {"ACME\\2024\\PUMP\\Rev B", "ACME", "PUMP", "Rev B"},
        {"ACME\\2024\\PUMP\\Rev B\\old", "ACME", "PUMP", "Rev B"},  // deeper: levels beyond
        {"ACME\\2024", "ACME", "", ""},                             // shallower: what it reaches
        {"ACME", "ACME", "", ""},
        {"", "", "", ""},  // in the added directory itself
    };
    for (const Case& c : cases) {
        TDrawingData data{};
        // The result counts the names that were cut, not the fields filled, so it is 0 even where
        // three fields are set. The * uses up the level of "2024" without putting it anywhere.
        EXPECT_EQ(FillFromPath(rule, c.dir, data), 0) << c.dir;
        EXPECT_EQ(data.Client.Str(), c.client) << c.dir;
        EXPECT_EQ(data.Product.Str(), c.product) << c.dir;
        EXPECT_EQ(data.Salesman.Str(), "") << c.dir;
        EXPECT_EQ(data.Comments.Str(), c.comments) << c.dir;
    }
}

TEST(PathRule, NamesAreCutToTheirRoomAndFilledFieldsAreKept) {
    const TPathRule rule = ReadPathRule("{client}\\{product}\\{comments}").Rule;
    const std::string longName(30, 'C');
    const std::string longComment(45, 'm');
    TDrawingData data{};
    data.Product.Assign("TYPED");
    // The client is cut from 30 letters to 25 and the comments from 45 to 40, hence 2. PUMP finds
    // its field taken and is dropped.
    EXPECT_EQ(FillFromPath(rule, longName + "\\PUMP\\" + longComment, data), 2);
    EXPECT_EQ(data.Client.Str(), longName.substr(0, 25));
    EXPECT_EQ(data.Product.Str(), "TYPED");
    EXPECT_EQ(data.Comments.Str(), longComment.substr(0, 40));

    TDrawingData none{};
    none.Client.Assign(NoneText);  // a stored entry's empty field
    FillFromPath(rule, "ACME", none);
    EXPECT_EQ(none.Client.Str(), "ACME");

    TDrawingData untouched{};
    EXPECT_EQ(FillFromPath(TPathRule{}, "ACME\\PUMP", untouched), 0);
    EXPECT_EQ(untouched.Client.Str(), "");
}
