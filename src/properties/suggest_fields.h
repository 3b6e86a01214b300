#pragma once

#include <cstddef>
#include <string>

#include "properties/drawing_properties.h"

// Which property fills which field of a catalogue entry.
namespace properties {

// The room of each field, in characters. The defaults are the catalogue's (its drawing record:
// 25, 25, 25 and 40); the catalogue checks them against its own at compile time.
struct FieldRooms {
    size_t Client = 25;
    size_t Product = 25;
    size_t Salesman = 25;
    size_t Comments = 40;
};

// Texts in the PC code page (CP437), each within its room; empty where no property gives one.
struct SuggestedFields {
    std::string Client;
    std::string Product;
    std::string Salesman;
    std::string Comments;
    int Unknown = 0;  // characters the code page lacks, each now a "?"
    int Cuts = 0;     // fields cut to their room

    bool operator==(const SuggestedFields&) const = default;
};

// A custom property named Client, Product, Salesman or Comments (any letter case) fills that
// field; Comments otherwise takes the Title, else the Subject, else the drawing's Comments.
// Blanks around a text are dropped, and a line end or tab inside it becomes one blank.
SuggestedFields SuggestFields(const DrawingProperties& properties, const FieldRooms& rooms = {});

}  // namespace properties
