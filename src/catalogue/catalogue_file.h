#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/drawing.h"
#include "platform/tv/collection.h"
#include "storage/stream_file.h"

inline constexpr const char* CatalogueFileName = "vesk.dat";

// The longest stored drawing: type number, number, name and directory (each a length byte and
// up to 255 characters), size, two dates of 8 characters, four texts and the kind. A catalogue
// file is never larger than a list of the most drawings a count can name, each as long as that.
inline constexpr int64_t LargestStoredDrawing = 2 + 2 + 256 + 256 + 4 + 9 + 9 + 4 * 256 + 2;
inline constexpr int64_t CatalogueFileMaxBytes = StoredListMaxBytes(LargestStoredDrawing);

// What the user must be told after loading; empty when all went well.
struct TLoadReport {
    std::vector<std::string> Messages;
    bool ReadOnly = false;  // the catalogue file may not be written: changes cannot be saved
    // The catalogue file holds more drawings than a catalogue takes: what was read and what was
    // left out, for the user to learn before a save could drop them; empty when it holds no more.
    std::string Unheld;
};

// A catalogue file read for another program, changing nothing on disk: the whole catalogue,
// or none and the reason it could not be read whole.
struct TCatalogueRead {
    std::unique_ptr<TDrawingCollection> Drawings;
    std::string Failure;
};
[[nodiscard]] TCatalogueRead ReadCatalogueFile(std::string_view dosPath);
