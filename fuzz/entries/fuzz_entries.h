#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What each fuzz target feeds its input to. The libFuzzer targets and the corpus replay of the
// tests call the same functions, so an input that once broke a reader keeps being tried.
//
// An entry takes any bytes and answers the first broken promise it found, empty when there was
// none; a crash or a sanitizer report is a fault as well.

namespace fuzz {

using TEntry = std::string (*)(std::span<const uint8_t> bytes);

struct TFuzzTarget {
    std::string_view Name;  // the target's name and the folder of its inputs under fuzz/corpus
    TEntry Entry;
};

// Every target. A new reader gets an entry here, a row in the table, seeds in SeedsOf and a
// line in fuzz/CMakeLists.txt.
std::span<const TFuzzTarget> FuzzTargets();
const TFuzzTarget* FindFuzzTarget(std::string_view name);

// The catalogue read from a memory stream, every record walked, stored back and read again.
std::string ReadCatalogueBytes(std::span<const uint8_t> bytes);
// The settings list likewise.
std::string ReadSettingsBytes(std::span<const uint8_t> bytes);
// The bytes as both "vesk.dat" and "vesk.cfg" of a temporary drive C:, loaded as at start-up,
// saved and loaded again.
std::string LoadFromDrive(std::span<const uint8_t> bytes);
// The printer definitions read from a memory stream, every one walked as the chooser and the
// add dialog see it, stored back and read again, then added to and renamed in.
std::string ReadPrinterBytes(std::span<const uint8_t> bytes);
// The bytes as "kavelor.dat" of the directory KAVELOR names on a temporary drive C:, loaded
// as at start-up, added to, saved and loaded again.
std::string LoadPrintersFromDrive(std::span<const uint8_t> bytes);
// The bytes as a slide: its records drawn on an emulated VGA, straight or through the display's
// path; nothing may be written beyond the screen.
std::string DrawSlideBytes(std::span<const uint8_t> bytes);
// The same, and then the pictures made of it: the frame the presenter is shown, and the slide
// rendered to a PNG, which must show the same picture.
std::string RenderSlideBytes(std::span<const uint8_t> bytes);
// The bytes as a drawing's file: its preview found, decoded and laid out on the screen; as a
// bitmap and as a PNG decoded straight. What decodes must be a picture within the size limit.
std::string ReadPreviewBytes(std::span<const uint8_t> bytes);
// The bytes as a drawing's file: its properties read (never a byte past its end), read again
// alike, and turned into catalogue fields that fit their room in printable CP437.
std::string ReadPropertyBytes(std::span<const uint8_t> bytes);

// A valid file as the program writes it.
struct TSeed {
    std::string Name;
    std::vector<uint8_t> Bytes;
};
// The seeds of a target, made by the program's own code; none for an unknown target.
std::vector<TSeed> SeedsOf(std::string_view target);

}  // namespace fuzz
