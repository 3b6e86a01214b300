#pragma once

#include <string>
#include <utility>
#include <vector>

#include "properties/property_support.h"

// Drawing files that keep properties, made as the CAD programs write them (see
// tests/properties/property_support.h), for the tests and benchmarks of what fills the
// catalogue's fields from them.

// A .dxf of release 2000 whose DWGPROPS record holds the title and each "Name=Value" custom
// property, its header naming who saved it last.
inline std::string DxfWithProperties(const std::string& title,
                                     const std::vector<std::string>& custom = {},
                                     const std::string& lastSavedBy = "jsmith") {
    properties_test::DxfDrawing dxf;
    dxf.Title = title;
    dxf.Subject = "a subject";
    dxf.Author = "J. Smith";
    dxf.Keywords = "pump; water";
    dxf.LastSavedBy = lastSavedBy;
    dxf.RecordCustom = custom;
    dxf.HeaderVariables = {{"$LASTSAVEDBY", lastSavedBy}};
    return properties_test::MakeDxf(dxf);
}

// A .dwg of release 2004 whose summary information holds the title and the custom properties
// (its texts in the file's code page, ANSI_1252).
inline std::string DwgWithProperties(const std::string& title,
                                     const std::vector<std::pair<std::string, std::string>>& custom,
                                     const std::string& lastSavedBy = "jsmith") {
    properties_test::Summary summary;
    summary.Title = title;
    summary.Subject = "a subject";
    summary.Author = "J. Smith";
    summary.Keywords = "pump; water";
    summary.LastSavedBy = lastSavedBy;
    summary.Custom = custom;
    return properties_test::MakeDwg(summary).Bytes;
}
