#pragma once

#include <string>

class TDrawingCollection;

// The whole catalogue as text for other programs, UTF-8 converted from the PC code page, one
// entry per drawing in the catalogue's order with the fields number, file name, directory,
// full path, kind (Drawing or Block), size, created, updated, client, product, salesman and
// comments. A text left empty in VESK (stored as a blank) is exported empty.

// RFC 4180: a header row, fields quoted where they hold a comma, a quote or a line end, CR LF
// after every row.
std::string CatalogueCsv(const TDrawingCollection& drawings);

// A JSON array of one object per drawing; number and size are numbers, the rest strings.
std::string CatalogueJson(const TDrawingCollection& drawings);
