/*
 * Asks for a file name, writes the catalogue there as CSV and tells the outcome. ExportCatalogue
 * does the talking; WriteCatalogueCsv does the writing and hands back a failure as text, empty
 * meaning success.
 */
#include <string>

#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "controls/progress_window.h"
#include "export/catalogue_export.h"
#include "export/export_file.h"
#include "platform/dos/file.h"
#include "platform/tv/commands.h"
#include "storage/finish_write.h"

namespace {

constexpr uint8_t kFileNameLength = 64;
// Spreadsheets take a file without it for the local code page and show the accents wrong.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

std::string WriteCatalogueCsv(std::string_view fileName, const TDrawingCollection& drawings) {
    const std::string csv = CatalogueCsv(drawings);
    dos::File file;
    dos::Error error = file.Create(fileName);
    // The mark has to be the file's first bytes. Each write runs only while no error has come up,
    // so the first error is the one kept.
    if (error == dos::Error::None)
        error = file.Write(kUtf8Mark.data(), kUtf8Mark.size());
    if (error == dos::Error::None)
        error = file.Write(csv.data(), csv.size());
    // Called after a failure too, with the error so far; its text alone decides whether the export
    // succeeded.
    const std::string why = FinishWrite(file, error);
    if (why.empty())
        return {};
    return "The catalogue could not be exported to " + std::string(fileName) + " (" + why + ").";
}

void ExportCatalogue() {
    const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
    if (drawings == nullptr)
        return;
    std::string fileName = "vesk.csv";
    if (InputBox("Export to a CSV file", "File name", fileName, kFileNameLength) == cmCancel ||
        fileName.empty())
        return;
    std::string failure;
    {
        // The inner block ends the wait window's life before a message box opens.
        const auto wait = NewWaitWindow();
        failure = WriteCatalogueCsv(fileName, *drawings);
    }
    if (!failure.empty()) {
        MessageBox("%s", {failure}, mfError | mfOKButton);
        return;
    }
    MessageBox("\x03%d drawings written to %s.", {drawings->Count(), fileName},
               mfInformation | mfOKButton);
}
