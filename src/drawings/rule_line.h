#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fill/entry_fill.h"
#include "fill/path_rule.h"
#include "fill/remembered_rule.h"

class TDialog;
class TInputLine;

// The line "Fields from the path" of the dialogs that fill fields (Add many drawings, Fill from
// the drawings), and what they tell of the filling.

// The directory such a dialog offers: the one the remembered rule starts from, else the
// current one.
std::string RuleDirectory(const TRememberedRule& remembered);

// Inserts the line at row y, holding text, with its label and a hint below it; F1 on it
// explains the rule.
TInputLine* InsertRuleLine(TDialog& dialog, int y, const std::string& text, std::string_view hint);

// The rule the line holds; none when it is not a rule: the user is told where it goes wrong
// and the line is focused, the dialog to stay open.
std::optional<TPathRule> ReadRuleLine(TInputLine& line);

// Keeps the rule and its directory for next time; a failure to write them is told.
void KeepRule(const TPathRule& rule, const std::string& dir);

// The summary's lines for the fields filled: how many, and how many texts were cut and
// characters became "?" where any did. Each line begins with '\r'.
std::string FilledText(const TFillCounts& filled);
