#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/tv/objstream.h"
#include "support/stored_bytes.h"

// What every stored-file entry does with what it read: stores it, reads it back, compares.

namespace fuzz {

inline std::unique_ptr<TBufStream> StreamOver(std::span<const uint8_t> bytes) {
    return std::make_unique<TBufStream>(
        std::make_unique<TMemoryDevice>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

// What Put writes for the object, or why it could not.
inline std::string StoreBytes(const TStreamable& object, std::vector<uint8_t>& out) {
    int status = stOk;
    out = StoredBytes(object, &status);
    if (status != stOk)
        return "storing what was read failed with status " + std::to_string(status);
    return {};
}

inline std::string Numbered(const char* what, int index) {
    return std::string(what) + " " + std::to_string(index);
}

// What was read is stored, read back whole, and stored again to the same bytes.
template <class T>
std::string CheckRoundTrip(const T& object) {
    std::vector<uint8_t> first;
    if (std::string problem = StoreBytes(object, first); !problem.empty())
        return problem;
    auto in = StreamOver(first);
    auto again = in->template GetAs<T>();
    if (!again || in->Status() != stOk)
        return "what was stored does not read back";
    if (in->GetPos() != static_cast<int64_t>(first.size()))
        return "what was stored reads back shorter";
    if (again->Count() != object.Count() || again->Limit() != object.Limit() ||
        again->Delta() != object.Delta())
        return "what was stored reads back with other numbers";
    std::vector<uint8_t> second;
    if (std::string problem = StoreBytes(*again, second); !problem.empty())
        return problem;
    if (second != first)
        return "storing what was read back gives other bytes";
    return {};
}

}  // namespace fuzz
