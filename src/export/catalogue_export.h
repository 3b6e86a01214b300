#pragma once

#include <functional>
#include <string>

#include "properties/drawing_properties.h"

class TDrawing;
class TDrawingCollection;

// The whole catalogue as text for other programs, UTF-8 converted from the PC code page, one
// entry per drawing in the catalogue's order with the fields number, file name, directory,
// full path, kind (Drawing or Block), size, created, updated, client, product, salesman and
// comments. A text left empty in VESK (stored as a blank) is exported empty. Control codes in
// the texts (ESC, BEL, NUL, line ends) are exported as the glyphs the screen shows for them.

// With propertiesOf, five columns follow: title, subject, author, keywords and last saved by,
// the properties it gives for each drawing (UTF-8, from the drawing's file; empty where it has
// none or cannot be read), made harmless as the other texts are (control codes as the PC's
// glyphs, and others without a glyph as U+FFFD).
using TPropertiesOf = std::function<properties::DrawingProperties(const TDrawing&)>;

// RFC 4180: a header row, fields quoted where they hold a comma or a quote, CR LF after every
// row. A text beginning with =, +, -, @, a tab or a CR, which a spreadsheet would take for a
// formula, is quoted with an apostrophe before it.
std::string CatalogueCsv(const TDrawingCollection& drawings,
                         const TPropertiesOf& propertiesOf = {});

// A JSON array of one object per drawing; number and size are numbers, the rest strings. The
// properties' keys are title, subject, author, keywords and last_saved_by.
std::string CatalogueJson(const TDrawingCollection& drawings,
                          const TPropertiesOf& propertiesOf = {});
