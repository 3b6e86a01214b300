// vesk-make-office MANIFEST_DIR OFFICE_DIR: writes the catalogue, the settings and the printer
// definitions of the sample office into OFFICE_DIR (drive C:), through VESK's own code, from the
// text files of MANIFEST_DIR. The drawing files must already lie in OFFICE_DIR.
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/drawing.h"
#include "platform/dos/file_system.h"
#include "printers/printer_def.h"
#include "printers/printer_store.h"
#include "settings_store/settings_file.h"
#include "text/cp437.h"

namespace {

// The lines of a manifest that are neither empty nor comments, split at tabs.
std::vector<std::vector<std::string>> ReadRows(const std::string& path, bool keepEmpty = false) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // With keepEmpty an empty line is a row of its own, as the settings need, where a line's
        // position tells which setting it is. Lines starting with # are dropped either way.
        if (line.starts_with('#') || (line.empty() && !keepEmpty))
            continue;
        std::vector<std::string> fields;
        size_t at = 0;
        // Two tabs in a row give an empty field: "a", tab, tab, "b" is split at 1 and at 2 into
        // "a", "" and "b".
        for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            fields.push_back(line.substr(at, tab - at));
        // What follows the last tab is added even when empty, so each row has at least one field
        // and row.front() is valid.
        fields.push_back(line.substr(at));
        rows.push_back(fields);
    }
    return rows;
}

// A character without a place in the code page stops the whole run rather than being replaced.
std::string PcText(const std::string& utf8) {
    const std::optional<std::string> text = Utf8ToCp437(utf8);
    if (!text)
        throw std::runtime_error("the PC code page cannot hold \"" + utf8 + "\"");
    return *text;
}

// The fields are path, kind, client, product, salesman and comments. A line with no comment still
// needs its fifth tab, or it has only five fields.
void AddDrawings(TCatalogue& catalogue, const std::string& manifest) {
    for (const auto& row : ReadRows(manifest)) {
        if (row.size() != 6)
            throw std::runtime_error("a drawing line needs 6 fields: " + row.front());
        TDrawingData data;
        // Any word other than exactly "Block" makes a plain drawing.
        data.Kind = row[1] == "Block" ? TDrawing::KindBlock : TDrawing::KindDrawing;
        data.Client = PcText(row[2]);
        data.Product = PcText(row[3]);
        data.Salesman = PcText(row[4]);
        data.Comments = PcText(row[5]);
        auto drawing = std::make_unique<TDrawing>(data, PcText(row[0]));
        // The size comes from the drawing file itself, so zero is taken to mean that it is not
        // there. An empty file is refused too.
        if (drawing->Size == 0)
            throw std::runtime_error("no drawing file for " + row[0]);
        catalogue.Drawings()->Insert(std::move(drawing));
    }
}

// The lines become the settings in their order, replacing any list held before. An empty setting
// is written as an empty line, so a stray blank line changes the count and is refused.
void MakeSettings(const std::string& manifest) {
    Settings = std::make_unique<TSettingsList>();
    for (const auto& row : ReadRows(manifest, true))
        Settings->Insert(PcText(row.front()));
    if (Settings->Count() != SettingCount)
        throw std::runtime_error(manifest + " needs one line for each of the four settings");
}

void MakePrinters(const std::string& manifest) {
    PrinterList = std::make_unique<TPrinterCollection>();
    for (const auto& row : ReadRows(manifest)) {
        if (row.size() != 5)
            throw std::runtime_error("a printer line needs 5 fields: " + row.front());
        TPrinterData data;
        // The printer's texts are taken as they stand, without the conversion that drawings and
        // settings go through.
        data.Name = row[0];
        data.Normal = row[1];
        data.Compressed = row[2];
        data.Eject = row[3];
        // A text that does not begin with a number makes std::stoi throw, which ends the run
        // through the handler in main.
        data.LinesPerPage = std::stoi(row[4]);
        if (PrinterList->Add(data) != PrinterEditResult::Ok)
            throw std::runtime_error("a printer defined twice: " + row[0]);
    }
    // Set together with the list, before main calls SavePrinters.
    PrinterFileName = "C:\\kavelor.dat";
}

// The saving functions answer an empty text for success. Any other text becomes an exception, so
// main stops at the first failure.
void Check(const std::string& message) {
    if (!message.empty())
        throw std::runtime_error(message);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk-make-office MANIFEST_DIR OFFICE_DIR\n");
        return 2;
    }
    const std::string manifests = argv[1];
    try {
        dos::DriveMap drives;
        // The drives are indexed from A, so C: is entry 2.
        drives['C' - 'A'] = argv[2];
        dos::FileSystem fs(drives, 'C');
        // Makes this file system the current one until the end of the try block; the loading and
        // saving below rely on it.
        const dos::InstanceScope scope(fs);
        RegisterPrinterTypes();
        InitSettingsStore();
        TCatalogue& catalogue = TCatalogue::Instance();
        // Loaded first to see that the directory holds no catalogue yet: a message or a single
        // drawing is enough to refuse, so an existing office is not overwritten.
        const TLoadReport report = catalogue.Load();
        if (!report.Messages.empty() || catalogue.Drawings()->Count() != 0)
            throw std::runtime_error(std::string(argv[2]) + " holds a catalogue already");
        AddDrawings(catalogue, manifests + "/catalogue.txt");
        MakeSettings(manifests + "/settings.txt");
        MakePrinters(manifests + "/printers.txt");
        // All three manifests have been read by now, so a bad line in any of them ends the run
        // before a file is written.
        Check(catalogue.Save());
        catalogue.Close();
        Check(SaveSettings());
        Check(SavePrinters());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vesk-make-office: %s\n", error.what());
        return 1;
    }
    return 0;
}
