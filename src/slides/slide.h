#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// AutoCAD slides (the "new" format, level 2) drawn on the graphics screen of vga_screen.h.

// A slide's header is 31 bytes; its identification, type and level take the first 19.
inline constexpr size_t kSlideHeaderSize = 31;
inline constexpr size_t kSlideIdSize = 19;
// A slide bigger than this is taken as unreadable rather than held in memory.
inline constexpr size_t kMaxSlideSize = size_t{256} << 20;

// Reads a file named by a DOS path: at most maxBytes of it from its start, or nothing when it
// cannot be opened or read. Opens for reading only.
using SlideFileReader =
    std::function<std::optional<std::string>(const std::string& dosPath, size_t maxBytes)>;
// Replaces the reader; an empty one puts back the default, which takes the path as a host path.
void SetSlideFileReader(SlideFileReader reader);
[[nodiscard]] std::optional<std::string> ReadHostFile(const std::string& path, size_t maxBytes);

// The drawing's full path with its last three characters replaced by "sld".
std::string SlideFileName(std::string_view fullPath);
// Whether bytes start with the identification, type and level of a level-2 slide.
bool IsSlideHeader(std::string_view bytes) noexcept;

// A VGA is there, the drawing's full path is at most 64 characters and its slide opens with
// the right header.
bool SlideAvailable(const std::string& fullPath);
// Draws the drawing's slide; false when the slide can no longer be read or is no slide any
// more (the caller then leaves graphics and tells the user).
[[nodiscard]] bool DrawSlide(const std::string& fullPath);
// Draws the records of a whole slide file held in memory, from its first record to its end
// record; stops at a record kind the format does not know and where the data runs out.
void DrawSlideRecords(std::string_view slide);
// Maps two slide points to the screen and draws the line between them in the drawing colour.
void DrawSlideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The screen column and row a slide point lands on.
struct ScreenPoint {
    int Column = 0;
    int Row = 0;
    friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};
ScreenPoint MapSlidePoint(int x, int y) noexcept;

// A slide drawn alone on a fresh graphics screen, starting in colour 2, as a 640 x 480 PNG;
// nothing when the bytes are not a level-2 slide. Uses a machine of its own.
[[nodiscard]] std::optional<std::string> RenderSlidePng(std::string_view slide);
