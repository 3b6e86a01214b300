#pragma once

#include <string_view>

#include "properties/drawing_properties.h"
#include "properties/outcome.h"
#include "properties/text_decoding.h"

namespace properties {

// How the summary information's texts are stored: 8-bit in the drawing's code page (release
// 2004), or UTF-16 (2007 and later).
enum class SummaryTexts { CodePage, Utf16 };

// The properties the summary information section of a .dwg holds: eight texts (title, subject,
// author, keywords, comments, last saved by, revision number, hyperlink base), each a 16-bit
// length and its characters; three times; the count of custom properties and their name and
// value texts. Damaged when a text or the count runs past the section.
Outcome<DrawingProperties> ParseSummaryInfo(std::string_view bytes, SummaryTexts texts,
                                            CodePageDecoder& decoder);

}  // namespace properties
