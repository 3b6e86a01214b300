#pragma once

#include <string>

// The path rule last used to fill fields (Add many drawings, Fill from the drawings) and the
// directory it started from, offered again next time: "vesk.rule" beside the catalogue, the
// rule's text on its first line and the directory on its second, in the PC code page.

inline constexpr const char* RuleFileName = "vesk.rule";

struct TRememberedRule {
    std::string Rule;  // the rule's text, empty for none
    std::string Dir;   // the DOS directory the rule starts from

    bool operator==(const TRememberedRule&) const = default;
};

// What vesk.rule holds; empty when there is none or it cannot be read. Only its first few
// hundred bytes are read, and each text is cut to 79 characters, whatever the file holds.
TRememberedRule ReadRememberedRule();

// Writes rule to vesk.rule, safely, unless the file holds it already; an empty rule where no
// file is makes none. The message for the user when it could not be written; empty when all
// went well.
[[nodiscard]] std::string RememberRule(const TRememberedRule& rule);
