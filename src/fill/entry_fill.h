#pragma once

#include <string_view>

#include "catalogue/drawing.h"
#include "fill/path_rule.h"
#include "platform/dos/file_system.h"
#include "properties/drawing_properties.h"

class TDrawingFiles;

// Filling the empty fields of one catalogue entry: from the directories its file lies in (a path
// rule), then from the drawing's own properties. A field the user gave is never filled over.

// What filling did, to be told in a summary.
struct TFillCounts {
    int Fields = 0;   // fields that were empty and now hold a text
    int Unknown = 0;  // characters the PC code page lacks, each now a "?"
    int Cuts = 0;     // texts cut to their field's room

    TFillCounts& operator+=(const TFillCounts& other) noexcept;
    bool operator==(const TFillCounts&) const = default;
};

// Fills data's empty fields from the directories of relativeDir as the rule names them (see
// FillFromPath).
TFillCounts FillFromRule(const TPathRule& rule, std::string_view relativeDir, TDrawingData& data);

// Fills data's empty fields with what the properties suggest (properties/suggest_fields.h); a
// field already given takes nothing and counts nothing.
TFillCounts FillFromProperties(const properties::DrawingProperties& given, TDrawingData& data);

// The properties of the drawing file at dosPath, its path resolved through the drives of fs;
// CannotRead, with the reason, when the path leads to no file.
[[nodiscard]] properties::PropertiesResult ReadPropertiesAt(
    std::string_view dosPath, dos::FileSystem& fs = dos::FileSystem::Instance());

// Fills data's empty fields from the properties of the drawing file at dosPath, as Add does
// for a new drawing; a file without properties, or one that cannot be read, fills nothing.
TFillCounts FillFromDrawingFile(std::string_view dosPath, TDrawingData& data);

// Fills a new entry's fields as Add many drawings does: the rule's from below (the directories
// its file lies in below the one added), then its drawing's properties', its file found
// through files (one finder for the whole pass).
TFillCounts FillNewEntry(TDrawing& entry, const TPathRule& rule, std::string_view below,
                         TDrawingFiles& files);

// Puts data's texts into the entry where they differ from its own (an empty one as NoneText),
// telling the catalogue of the change first; answers whether any did.
bool TakeTexts(const TDrawingData& data, TDrawing& drawing);

// How many of data's four texts hold nothing the user gave.
int EmptyFields(const TDrawingData& data) noexcept;
