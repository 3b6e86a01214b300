#include "catalog/name_lists.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/drawing.h"

namespace {

// Eight characters a step, each mixed in by one multiplication: a load looks up three names a
// record, and a general-purpose hash cost more than the rest of the load's work on them.
size_t HashOf(std::string_view name) noexcept {
    uint64_t hash = 0x9E3779B97F4A7C15u ^ name.size();
    size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    }
    // Byte by byte: a copy of a variable length into the word would be a library call whose
    // bytes the next load has to wait for.
    uint64_t rest = 0;
    for (; at < name.size(); ++at)
        rest = rest << 8 | static_cast<uint8_t>(name[at]);
    hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53u;
    return static_cast<size_t>(hash ^ hash >> 29);
}

}  // namespace

void TNameGatherer::Add(std::string_view name) {
    if (name.empty() || name == NoneText)
        return;
    if ((names_.size() + 1) * 4 > slots_.size())
        Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t at = HashOf(name) & mask;; at = (at + 1) & mask) {
        if (slots_[at] == name)
            return;
        if (slots_[at].empty()) {
            slots_[at] = name;
            names_.push_back(name);
            return;
        }
    }
}

void TNameGatherer::Grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), {});
    const size_t mask = slots_.size() - 1;
    for (const std::string_view name : names_) {
        size_t at = HashOf(name) & mask;
        while (!slots_[at].empty())
            at = (at + 1) & mask;
        slots_[at] = name;
    }
}

void TNameGatherer::FillList(TStringCollection& list) {
    std::sort(names_.begin(), names_.end(),
              [](std::string_view a, std::string_view b) { return CompareBytes(a, b) < 0; });
    for (const std::string_view name : names_)
        list.Insert(std::string(name));
}

void TNameListsBuilder::Add(const TDrawing& drawing) {
    salesmen_.Add(drawing.Salesman());
    clients_.Add(drawing.Client());
    products_.Add(drawing.Product());
    highest_ = std::max(highest_, drawing.Number);
}

void TNameListsBuilder::Publish() {
    Products = std::make_unique<TStringCollection>(100, 100);
    Clients = std::make_unique<TStringCollection>(100, 100);
    Salesmen = std::make_unique<TStringCollection>(100, 100);
    salesmen_.FillList(*Salesmen);
    clients_.FillList(*Clients);
    products_.FillList(*Products);
    LastNumber = std::max(LastNumber, highest_);
}
