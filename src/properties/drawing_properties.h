#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/dos/byte_source.h"

// The properties a drawing keeps about itself (the CAD program's drawing properties: summary and
// custom), read from the drawing's file alone and only the bytes that hold them.
//
// What is read:
//   .dxf (text): the DWGPROPS record of the objects section and the header's $LASTSAVEDBY and
//       $CUSTOMPROPERTYTAG / $CUSTOMPROPERTY pairs; texts in $DWGCODEPAGE up to release 2004,
//       UTF-8 from 2007 (AC1021), with their \U+XXXX escapes.
//   .dwg of release 2004 (AC1018), 2010 (AC1024), 2013 (AC1027) and 2018 (AC1032): the summary
//       information section, reached through the file's section maps.
//   .dwg of release 2007 (AC1021): Unsupported (its sections are stored another way).
//   .dwg before 2004 (AC1015 and older): NoProperties (they have no summary information).
// The file is never written.
namespace properties {

// Texts in UTF-8; empty where the drawing has none.
struct DrawingProperties {
    std::string Title;
    std::string Subject;
    std::string Author;
    std::string Keywords;
    std::string Comments;
    std::string LastSavedBy;
    // Name and value of each custom property, in the file's order; no name is empty.
    std::vector<std::pair<std::string, std::string>> Custom;

    bool operator==(const DrawingProperties&) const = default;
};

enum class ReadStatus {
    Read,          // the properties were read (some or all may be empty)
    NoProperties,  // the drawing has none: its release keeps none, or it holds none
    Unsupported,   // not a drawing VESK reads properties of (R2007, encrypted, not .dwg/.dxf)
    Damaged,       // the file does not hold together where its properties are
    CannotRead,    // the file cannot be opened or read
};

struct PropertiesResult {
    ReadStatus Status = ReadStatus::CannotRead;
    // Why, for the user (ASCII, no full stop), unless Status is Read.
    std::string Reason;
    // The release as the file names it ("AC1018"), empty when it does not say.
    std::string Release;
    DrawingProperties Properties;  // empty unless Status is Read
};

// Chooses by content: a .dwg by its version string, else a .dxf in text.
[[nodiscard]] PropertiesResult ReadDrawingProperties(dos::ByteSource& source);
// The same for a host file; CannotRead with the reason when it cannot be opened.
[[nodiscard]] PropertiesResult ReadDrawingPropertiesFile(const std::string& hostPath);

}  // namespace properties
