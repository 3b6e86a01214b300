/*
 * Checks how the properties of a drawing become suggested catalogue fields. A helper builds the
 * properties, SuggestFields turns them into client, product, salesman and comments texts, and the
 * whole result is compared at once, with its counts of replaced characters and of cuts. The table
 * goes through the choice of source, the tidying of blanks, the change to the PC's code page and
 * the cutting to size. The last test replaces the default room of each field with smaller ones.
 */
#include "properties/suggest_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using properties::DrawingProperties;
using properties::SuggestedFields;
using properties::SuggestFields;

// Author, Keywords and LastSavedBy are filled in each time although no case expects them. If one
// of them found its way into a field, the comparison of the whole result would show it.
DrawingProperties With(std::string title, std::string subject, std::string comments,
                       std::vector<std::pair<std::string, std::string>> custom = {}) {
    DrawingProperties p;
    p.Title = std::move(title);
    p.Subject = std::move(subject);
    p.Comments = std::move(comments);
    p.Author = "the author, never a field";
    p.Keywords = "keywords, never a field";
    p.LastSavedBy = "jsmith";
    p.Custom = std::move(custom);
    return p;
}

}  // namespace

namespace properties {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// SuggestedFields; that is why the unnamed namespace is closed before it and opened again after.
// Without it a failed comparison would not be printed in this form.
void PrintTo(const SuggestedFields& f, std::ostream* os) {
    *os << "{client '" << f.Client << "' product '" << f.Product << "' salesman '" << f.Salesman
        << "' comments '" << f.Comments << "' ?" << f.Unknown << " cut " << f.Cuts << "}";
}
}  // namespace properties

namespace {

TEST(SuggestFields, EachPropertyFillsItsField) {
    struct Case {
        const char* what;
        DrawingProperties properties;
        // The braces give client, product, salesman and comments, then the number of characters
        // turned into ? and the number of fields cut. Both counts run over all the fields: in the
        // case with four ?, one comes from the client and three from the title. In the case with
        // three cuts, the product has just its 25 characters and is not counted.
        SuggestedFields expected;
    } cases[] = {
        {"nothing", DrawingProperties{}, {}},
        {"custom properties by name, in any letter case",
         With("Title", "", "",
              {{"CLIENT", "ACME"},
               {"product", "PUMP"},
               {"SalesMan", "Bob"},
               {"Comments", "From the custom property"}}),
         {"ACME", "PUMP", "Bob", "From the custom property", 0, 0}},
        {"Comments takes the Title",
         With("Pump P-101", "Water", "Second issue"),
         {"", "", "", "Pump P-101", 0, 0}},
        {"else the Subject", With("", "Water", "Second issue"), {"", "", "", "Water", 0, 0}},
        {"else the drawing's comments",
         With("", "", "Second issue"),
         {"", "", "", "Second issue", 0, 0}},
        {"a blank title counts as none", With(" \t ", "Water", ""), {"", "", "", "Water", 0, 0}},
        {"a blank custom property counts as none",
         With("Title", "", "", {{"Client", "  "}, {"Client", "Second"}, {"Comments", "\r\n\x01"}}),
         {"Second", "", "", "Title", 0, 0}},
        {"the first of a name wins",
         With("", "", "", {{"Client", "ACME"}, {"client", "Other"}}),
         {"ACME", "", "", "", 0, 0}},
        {"blanks around a name do not matter",
         With("", "", "", {{" Client ", "ACME"}}),
         {"ACME", "", "", "", 0, 0}},
        {"other names fill nothing",
         With("", "", "", {{"Clients", "A"}, {"Customer", "B"}, {"Client2", "C"}}),
         {}},
        {"blanks around a text go; line ends and tabs inside become one blank",
         With("  Pump\r\n\r\nP-101\tsecond  issue  ", "", ""),
         {"", "", "", "Pump P-101 second  issue", 0, 0}},
        {"letters the PC has, in its code page",
         With("K\xC3\xBChlwasser \xC3\xA9t\xC3\xA9 \xC2\xBD", "", "",
              {{"Client", "M\xC3\xBCller"}}),
         {"M\x81ller", "", "", "K\x81hlwasser \x82t\x82 \xAB", 0, 0}},
        {"what it lacks becomes ?, counted",
         With("\xE2\x82\xAC 5 \xE6\xB3\xB5 \xF0\x9F\x94\xA7", "", "", {{"Client", "\xD0\x9D"}}),
         {"?", "", "", "? 5 ? ?", 4, 0}},
        {"symbols the PC shows only among its control codes become ?",
         With("\xE2\x99\xAA \xE2\x97\x99 \xE2\x98\xBA", "", ""),
         {"", "", "", "? ? ?", 3, 0}},
        {"a malformed sequence becomes ?",
         With("a\xFF"
              "b",
              "", ""),
         {"", "", "", "a?b", 1, 0}},
        {"each field cut to its room, counted",
         With(std::string(50, 'c'), "", "",
              {{"Client", std::string(30, 'a')},
               {"Product", std::string(25, 'p')},
               {"Salesman", std::string(26, 's')}}),
         {std::string(25, 'a'), std::string(25, 'p'), std::string(25, 's'), std::string(40, 'c'), 0,
          3}},
        {"a cut leaves no blank at the end, and counts only the ? it keeps",
         With("", "", "", {{"Client", std::string(24, 'a') + " \xE2\x82\xAC\xE2\x82\xAC"}}),
         {std::string(24, 'a'), "", "", "", 0, 1}},
    };
    // The order of the steps shows in the last case. The text is 24 letters, a blank and two ?, 27
    // characters in all. Cut to 25 it ends in the blank, which then goes too, leaving 24. Both ?
    // fell in the part cut off, so the result counts 0 unknown and 1 cut.
    for (const Case& c : cases)
        EXPECT_EQ(SuggestFields(c.properties), c.expected) << c.what;
}

// The catalogue checks its own fields against these at compile time.
static_assert(properties::FieldRooms{}.Client == 25 && properties::FieldRooms{}.Comments == 40);

TEST(SuggestFields, TheRoomsAreTheCataloguesUnlessGiven) {
    const properties::FieldRooms defaults;
    EXPECT_EQ(defaults.Client, 25u);
    EXPECT_EQ(defaults.Product, 25u);
    EXPECT_EQ(defaults.Salesman, 25u);
    EXPECT_EQ(defaults.Comments, 40u);
    // Product and Salesman are empty, so their room of 1 causes no cut. ACME Ltd is cut to 4
    // characters and Pump P-101 to 6, which makes the two cuts expected below.
    const auto fields = SuggestFields(With("Pump P-101", "", "", {{"Client", "ACME Ltd"}}),
                                      {.Client = 4, .Product = 1, .Salesman = 1, .Comments = 6});
    EXPECT_EQ(fields.Client, "ACME");
    EXPECT_EQ(fields.Comments, "Pump P");
    EXPECT_EQ(fields.Cuts, 2);
}

}  // namespace
