#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tv/geometry.h"
#include "platform/tv/headless_driver.h"
#include "text/cp437.h"

// Golden screens: the text of a rectangle of the screen compared whole with a block written in
// the test as the screen reads, frames and shades in their Unicode forms:
//
//     EXPECT_TRUE(ShowsBlock(Driver->Flushed(), {10, 5, 30, 8}, R"(
//     ╔═════ Title ══════╗
//     ║  OK              ║
//     ╚══════════════════╝
//     )"));
//
// The block's first line break is left out, and its last line, blanks only, says how far the
// block is indented in the test: that many columns are left out of every line. Blanks at the end
// of a row are not compared, since a literal does not show them.

namespace golden_screen {

inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline std::string TrimEnd(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The lines for a failure message, those unlike the other block's marked.
inline std::string Marked(const std::vector<std::string>& lines,
                          const std::vector<std::string>& other) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i < other.size() && other[i] == lines[i] ? "   |" : " > |") + lines[i] + "\n";
    return text;
}

}  // namespace golden_screen

// The rows of a rectangle of screen rows (as ScreenDump gives them), in UTF-8, blanks at their
// ends left out.
inline std::vector<std::string> ScreenBlock(const std::vector<std::string>& rows, TRect area) {
    std::vector<std::string> block;
    for (int y = area.a.y; y < area.b.y; ++y) {
        std::string row = y >= 0 && y < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(y)]
                                                                      : std::string();
        row.resize(static_cast<size_t>(std::max(area.b.x, 0)), ' ');
        const std::string part = row.substr(static_cast<size_t>(std::max(area.a.x, 0)));
        block.push_back(golden_screen::TrimEnd(Cp437ToUtf8(part, true)));
    }
    return block;
}

inline std::vector<std::string> ScreenBlock(const TScreenBuffer& screen, TRect area) {
    return ScreenBlock(ScreenDump(screen), area);
}

// The block as written in a test: see above.
inline std::vector<std::string> GoldenBlock(std::string_view text) {
    std::vector<std::string> lines = golden_screen::Lines(text);
    if (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    size_t indent = 0;
    if (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) {
        indent = lines.back().size();
        lines.pop_back();
    }
    for (auto& line : lines)
        line = golden_screen::TrimEnd(line.size() > indent ? line.substr(indent) : std::string());
    return lines;
}

// Whether the rectangle shows the block; when not, both are printed, the differing rows marked.
template <class Screen>
::testing::AssertionResult ShowsBlock(const Screen& screen, TRect area, std::string_view block) {
    const std::vector<std::string> shown = ScreenBlock(screen, area);
    const std::vector<std::string> wanted = GoldenBlock(block);
    if (shown == wanted)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the screen's rectangle (" << area.a.x << "," << area.a.y << ")-(" << area.b.x << ","
           << area.b.y << ") shows\n"
           << golden_screen::Marked(shown, wanted) << "where the test wants\n"
           << golden_screen::Marked(wanted, shown);
}

// The words inside the double frames of a screen (rows as ScreenDump gives them, CP437), row
// after row and joined by one blank: a message wrapped to its box reads as written. Rows without
// a double frame are left out.
inline std::string BoxWords(const std::vector<std::string>& rows) {
    std::string words;
    for (const std::string& row : rows) {
        const size_t left = row.find('\xBA');
        const size_t right = row.rfind('\xBA');
        if (left == std::string::npos || right <= left)
            continue;
        const std::string inner = row.substr(left + 1, right - left - 1);
        const size_t first = inner.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        words += words.empty() ? "" : " ";
        words += inner.substr(first, inner.find_last_not_of(' ') - first + 1);
    }
    return words;
}

inline std::string BoxWords(const TScreenBuffer& screen) {
    return BoxWords(ScreenDump(screen));
}
