#include "catalog/text_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextSet, TextsThatDifferInAnyOneCharacterAreTold) {
    // Every length the set reads in its own way, each text changed at every place in turn:
    // a word left unread or read twice would take two of them for one.
    std::vector<std::string> texts;
    for (size_t length = 0; length <= 48; ++length) {
        const std::string base(length, 'A');
        texts.push_back(base);
        for (size_t at = 0; at < length; ++at) {
            std::string changed = base;
            changed[at] = 'B';
            texts.push_back(changed);
        }
    }
    TTextSet set;
    for (const std::string& text : texts)
        EXPECT_TRUE(set.Insert(text)) << '"' << text << '"';
    EXPECT_EQ(set.Count(), texts.size());
    for (const std::string& text : texts)
        EXPECT_FALSE(set.Insert(std::string(text))) << '"' << text << '"';
    EXPECT_EQ(set.Count(), texts.size());
}

TEST(TextSet, KeepsItsOwnCopiesAndGrowsWithoutLosingAny) {
    TTextSet set;
    for (int i = 0; i < 20000; ++i) {
        std::string name = "CLIENT " + std::to_string(i);
        ASSERT_TRUE(set.Insert(name));
        name.assign(name.size(), '?');  // the text the set was given is gone
    }
    for (int i = 0; i < 20000; i += 7)
        EXPECT_FALSE(set.Insert("CLIENT " + std::to_string(i))) << i;
    EXPECT_TRUE(set.Insert("CLIENT 20000"));
    EXPECT_EQ(set.Count(), 20001u);
}
