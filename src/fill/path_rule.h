#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/drawing.h"

// A rule that names an entry's fields after the directories its file lies in below the one that
// was added, such as "{client}\{product}": each level of the rule takes one directory, in order.

enum class TRuleLevel { Client, Product, Salesman, Comments, Skip };

struct TPathRule {
    std::vector<TRuleLevel> Levels;  // none: the rule fills nothing

    bool Empty() const noexcept { return Levels.empty(); }
    bool operator==(const TPathRule&) const = default;
};

// What reading a rule's text gave: the rule, or where it goes wrong and why.
struct TPathRuleReading {
    TPathRule Rule;
    std::string Problem;  // empty when the text is a rule
    size_t At = 0;        // the character where the problem begins, counted from 1

    bool Ok() const noexcept { return Problem.empty(); }
};

// Levels are separated by backslashes (or slashes); each is {client}, {product}, {salesman} or
// {comments} (in any letter case), or * to skip a directory. Blanks around a level do not
// count; a text of blanks is the empty rule. Each field may be named once.
[[nodiscard]] TPathRuleReading ReadPathRule(std::string_view text);

// The message for a text that is not a rule: the text, where it goes wrong, and why.
std::string PathRuleProblem(std::string_view text, const TPathRuleReading& reading);

// The text the rule reads from, written the plain way ("{client}\{product}").
std::string PathRuleText(const TPathRule& rule);

// Fills the fields of data that are empty (or hold the text for none) from the directories of
// relativeDir (the directories below the added one, joined by backslashes; empty for a file in
// the added directory itself): a file in a shallower directory fills what its levels reach.
// The names are taken as the directories spell them, cut to the field's room. Answers how many
// were cut.
int FillFromPath(const TPathRule& rule, std::string_view relativeDir, TDrawingData& data);

// The part of dir below top, both DOS directories spelt as the catalogue keeps them ("C:" for a
// drive's root) and compared without regard to case: empty for top itself, none when dir lies
// neither in top nor below it.
std::optional<std::string_view> DirBelow(std::string_view dir, std::string_view top) noexcept;

// Whether a field of the drawing dialog's data holds nothing the user gave.
bool FieldIsEmpty(std::string_view text) noexcept;
