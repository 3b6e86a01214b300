#pragma once

#include <string>
#include <string_view>
#include <vector>

// The box that tells what a pass over many drawings did (Add many, Fill from the drawings):
// text, its lines parted by '\r' ("\x03" centring one), over OK and, when there are entries to
// list (each a path and why), a button that lists them, as often as the user wants.
void ShowWorkSummary(std::string_view title, const std::string& text,
                     const std::vector<std::string>& entries, std::string_view listButton,
                     std::string_view listTitle);
