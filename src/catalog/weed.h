#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class TDrawing;
struct TDateText;

// Looks catalogued files up exactly as GetFileFacts does, but resolves each directory only
// once: a pass over the whole catalogue then costs about one look-up per entry rather than one
// per part of its path.
class TFileFactsLookup {
  public:
    bool Find(std::string_view name, std::string_view dir, int32_t& size, TDateText& date);

  private:
    // The host directory of a catalogued directory; none when it cannot be entered.
    const std::optional<std::string>& HostDir(std::string_view dir);

    std::unordered_map<std::string, std::optional<std::string>> dirs_;
};

// The weed's step for one entry: refreshes its size and Updated date from its file, or asks
// whether to take it out of the catalogue when the file has gone. Answers whether it was
// taken out. drawing: an entry of Drawings.
bool WeedOne(TDrawing& drawing);

// Runs the weed's step once for every entry of the catalogue, in order, showing how far it
// has got.
void WeedCatalogue();
