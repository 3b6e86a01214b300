#pragma once

#include <string>
#include <string_view>

class TDrawingCollection;

// Writes the catalogue as a CSV file (see CatalogueCsv) to the DOS file name, safely, marked
// as UTF-8 for spreadsheets. Gives the message for the user when it failed; empty when all
// went well.
[[nodiscard]] std::string WriteCatalogueCsv(std::string_view fileName,
                                            const TDrawingCollection& drawings);

// "Export to a CSV file", the whole command: the file name asked, the file written, the outcome
// told.
void ExportCatalogue();
