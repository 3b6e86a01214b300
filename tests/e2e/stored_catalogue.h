#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// A catalogue file read back as its bytes lie, so that a test sees what VESK wrote without
// VESK's own reader: each drawing's number, name, directory and texts.
struct TStoredEntry {
    uint16_t Number = 0;
    std::string Name;
    std::string Client;
    std::string Dir;
    std::string Product;
    std::string Salesman;
    std::string Comments;
};

// None when the file is not there or is not a whole catalogue.
inline std::optional<std::vector<TStoredEntry>> ReadStoredCatalogue(
    const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    size_t at = 0;
    bool ok = true;
    const auto u16 = [&] {
        if (at + 2 > bytes.size()) {
            ok = false;
            return 0;
        }
        const int value = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        return value;
    };
    const auto text = [&] {
        if (at >= bytes.size() || at + 1 + bytes[at] > bytes.size()) {
            ok = false;
            return std::string();
        }
        const size_t length = bytes[at];
        std::string out(bytes.begin() + static_cast<long>(at + 1),
                        bytes.begin() + static_cast<long>(at + 1 + length));
        at += 1 + length;
        return out;
    };
    const auto skip = [&](size_t count) {
        ok = ok && at + count <= bytes.size();
        at += count;
    };
    if (u16() != 101)
        return std::nullopt;
    const int count = u16();
    skip(4);  // limit, delta
    std::vector<TStoredEntry> entries;
    for (int i = 0; i < count && ok; ++i) {
        if (u16() != 100)
            return std::nullopt;
        TStoredEntry entry;
        entry.Number = static_cast<uint16_t>(u16());
        entry.Name = text();
        entry.Dir = text();
        skip(4 + 18);  // size, two dates
        entry.Client = text();
        entry.Product = text();
        entry.Salesman = text();
        entry.Comments = text();
        skip(2);  // kind
        entries.push_back(std::move(entry));
    }
    skip(1);  // end of list
    if (!ok || at != bytes.size())
        return std::nullopt;
    return entries;
}
