#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tv/dialog.h"

// The bytes a catalogued drawing takes, for the estimate of how many more would fit.
inline constexpr uint64_t BytesPerDrawing = 121;

// What the "System statistics" box shows, taken when it is built.
struct TStatistics {
    uint32_t Drawings = 0;
    uint32_t Products = 0;
    uint32_t Clients = 0;
    uint32_t Salesmen = 0;
    uint64_t FreeMemory = 0;  // bytes
    uint64_t MoreDrawings() const noexcept { return FreeMemory / BytesPerDrawing; }
};

// The counts of the catalogue and the name lists, and the free memory figure.
TStatistics TakeStatistics();

// The box's three texts below the heading.
std::string CatalogueCountsText(const TStatistics& s);
std::string NameListCountsText(const TStatistics& s);
std::string MemoryText(const TStatistics& s);

// The box with its heading, texts and OK button (the focus on it). It widens, staying centred,
// when a figure is too long for its lines.
std::unique_ptr<TDialog> NewStatisticsDialog(const TStatistics& s);
