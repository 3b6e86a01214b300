#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The program's stored files laid out byte by byte, for tests, fuzz seeds and benchmarks: the
// catalogue ("vesk.dat"), the settings ("vesk.cfg") and the printer definitions ("kavelor.dat").
// A test that wants a damaged file builds it from the pieces (Bytes and the record builders).

// Little-endian byte building.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return U16(u & 0xFFFF).U16(u >> 16);
    }
    // A length byte and the text.
    Bytes& Str(const std::string& s) {
        // Reserved first: GCC 12 at -O2 otherwise warns of a false overflow (-Wstringop-overflow).
        data.reserve(data.size() + 1 + s.size());
        U8(static_cast<uint8_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // A date field: a length byte and 8 bytes, zero-padded.
    Bytes& Date(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        for (size_t i = 0; i < 8; ++i)
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    // The bytes as a string, for the tests that write files as text.
    std::string Text() const { return {data.begin(), data.end()}; }
};

// ---- the catalogue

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

// The one drawing C:\PLAN.DWG of 12345 bytes, every fact filled in: the sample that the
// end-to-end tests and the idle benchmark show.
inline TStoredDrawing PlanDrawing() {
    return {.Number = 42,
            .Name = "PLAN.DWG",
            .Size = 12345,
            .Created = "01/02/93",
            .Updated = "24/12/95",
            .Client = "Acme Ltd",
            .Product = "Gearbox",
            .Salesman = "J. Smith",
            .Comments = "First issue"};
}

// The record with its type number, as a catalogue file holds it.
inline Bytes StoredDrawingBytes(const TStoredDrawing& r) {
    Bytes b;
    b.U16(100).U16(r.Number).Str(r.Name).Str(r.Dir).I32(r.Size);
    b.Date(r.Created).Date(r.Updated);
    b.Str(r.Client).Str(r.Product).Str(r.Salesman).Str(r.Comments).U16(r.Kind);
    return b;
}

// The bytes of a "vesk.dat" holding records laid out already, with the list's limit and delta.
inline std::vector<uint8_t> CatalogueBytes(const std::vector<Bytes>& records, uint16_t limit = 100,
                                           uint16_t delta = 100) {
    Bytes b;
    b.U16(101).U16(static_cast<uint16_t>(records.size())).U16(limit).U16(delta);
    for (const auto& r : records)
        b.Append(r);
    b.U8(0);
    return b.data;
}

// The bytes of a "vesk.dat" holding the records in the order given (callers give them sorted),
// its limit the count and at least 100.
inline std::vector<uint8_t> CatalogueBytes(const std::vector<TStoredDrawing>& records) {
    const auto count = static_cast<uint16_t>(records.size());
    std::vector<Bytes> laid;
    for (const auto& r : records)
        laid.push_back(StoredDrawingBytes(r));
    return CatalogueBytes(laid, count < 100 ? 100 : count);
}

// ---- the settings

// The bytes of a "vesk.cfg" holding the texts, with the room for them its list states (the
// program's list has room for its four).
inline std::vector<uint8_t> SettingsFileBytes(const std::vector<std::string>& texts,
                                              uint16_t limit = 4) {
    Bytes b;
    b.U16(52).U16(static_cast<uint16_t>(texts.size())).U16(limit).U16(0);
    for (const auto& text : texts)
        b.Str(text);
    b.U8(0);
    return b.data;
}

// ---- the printer definitions

// One stored definition, with its type number.
inline Bytes DefinitionBytes(const std::string& name, const std::string& normal,
                             const std::string& compressed, const std::string& eject,
                             int16_t linesPerPage) {
    Bytes b;
    b.U16(23650).Str(name).Str(normal).Str(compressed).Str(eject);
    b.U16(static_cast<uint16_t>(linesPerPage));
    return b;
}

// The bytes of a "kavelor.dat" holding the definitions, with the list's limit and delta.
inline std::vector<uint8_t> PrinterFileBytes(const std::vector<Bytes>& definitions,
                                             uint16_t limit = 20, uint16_t delta = 20) {
    Bytes b;
    b.U16(99).U16(static_cast<uint16_t>(definitions.size())).U16(limit).U16(delta);
    for (const auto& d : definitions)
        b.Append(d);
    b.U8(0);
    return b.data;
}
