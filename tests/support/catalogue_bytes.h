#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/stored_records.h"

// One record of a catalogue file as a test lays it out: by default a drawing in C:\ whose file
// was never found.
struct TStoredDrawing {
    uint16_t Number = 1;
    std::string Name = "A.DWG";
    std::string Dir = "C:";
    int32_t Size = 0;
    std::string Created{};  // "" or "dd/mm/yy"
    std::string Updated{};
    std::string Client = " ";
    std::string Product = " ";
    std::string Salesman = " ";
    std::string Comments = " ";
    uint16_t Kind = 0;
};

// The bytes of a "vesk.dat" holding the records in the order given (callers give them sorted).
inline std::vector<uint8_t> CatalogueBytes(const std::vector<TStoredDrawing>& records) {
    const auto count = static_cast<uint16_t>(records.size());
    Bytes b;
    b.U16(101).U16(count).U16(count < 100 ? 100 : count).U16(100);
    for (const auto& r : records) {
        b.U16(100).U16(r.Number).Str(r.Name).Str(r.Dir).I32(r.Size);
        b.Date(r.Created).Date(r.Updated);
        b.Str(r.Client).Str(r.Product).Str(r.Salesman).Str(r.Comments).U16(r.Kind);
    }
    b.U8(0);
    return b.data;
}
