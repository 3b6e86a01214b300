#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tv/collection.h"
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
    // How many more drawings the free memory would hold.
    uint64_t MoreDrawings() const noexcept { return FreeMemory / BytesPerDrawing; }
    // How many more the catalogue takes, whatever the memory.
    uint32_t RoomLeft() const noexcept {
        const auto most = static_cast<uint32_t>(MaxCollectionSize);
        return Drawings < most ? most - Drawings : 0;
    }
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

// "Show totals", the whole command.
void ShowStatistics();
