#include "printers/printer_store.h"

#include <optional>

#include "platform/dos/file_system.h"
#include "platform/dos/temporary_names.h"
#include "printers/control_codes.h"
#include "storage/save_lock.h"
#include "storage/stream_file.h"

std::unique_ptr<TPrinterCollection> PrinterList;
TPrinterData CurrentPrinter = StartPrinterData();
std::string PrinterFileName;

namespace {

constexpr const char* kFileName = "\\kavelor.dat";
constexpr int kStartLinesPerPage = 64;
// A definition: its type number, four texts (a length byte and up to 255 characters each) and
// the page length; a list holds no more than a count names.
constexpr int64_t kPrinterFileMaxBytes = StoredListMaxBytes(2 + 4 * 256 + 2);

// An existing file that was not read whole and has no copy yet: it is never replaced before
// one is kept.
bool unkeptFile = false;

// aside gets the copy's name even when the copying fails; both callers use it only after true, and
// reason only after false.
bool KeepAside(std::string& aside, std::string& reason) {
    aside = DamagedCopyName(PrinterFileName);
    return CopyDosFile(PrinterFileName, aside, reason);
}

std::string DefinitionCount(int count) {
    return std::to_string(count) + (count == 1 ? " printer definition" : " printer definitions");
}

std::string KeptForThisRun() {
    return " The printer list is kept for this run.";
}

}  // namespace

namespace {

// KAVELOR as a host directory ("/srv/printers"), seen through the drive that shows it; the
// text as it stands when it is no host path, empty when no drive shows it.
std::optional<std::string> KavelorDirectory() {
    const std::string value = dos::GetEnv("KAVELOR");
    if (value.empty() || value.front() != '/')
        return value;
    std::string dosPath;
    if (dos::FileSystem::Instance().ToDosPath(value, dosPath) != dos::Error::None)
        return std::nullopt;
    if (!dosPath.empty() && dosPath.back() == '\\')
        dosPath.pop_back();
    return dosPath;
}

}  // namespace

std::string MakePrinterFileName() {
    // When no drive shows the directory, the raw KAVELOR text is used, so PrinterFileName still
    // gets a value although LoadPrinters then opens nothing.
    return (KavelorDirectory().value_or(dos::GetEnv("KAVELOR")) + kFileName)
        .substr(0, PrinterFileNameLength);
}

TPrinterData StartPrinterData() {
    TPrinterData data;
    data.LinesPerPage.Set(kStartLinesPerPage);
    return data;
}

void GetCurrentPrinter(TPrinterData& data) {
    data = CurrentPrinter;
}

void DecodeControls(TPrinterData& data) {
    data.Normal.Assign(DecodeControlString(data.Normal.Str()));
    data.Compressed.Assign(DecodeControlString(data.Compressed.Str()));
    data.Eject.Assign(DecodeControlString(data.Eject.Str()));
}

std::string LoadPrinters() {
    PrinterFileName = MakePrinterFileName();
    unkeptFile = false;
    if (!KavelorDirectory()) {
        PrinterList = std::make_unique<TPrinterCollection>();
        return "KAVELOR names the directory " + dos::GetEnv("KAVELOR") +
               ", which no drive shows (see VESK_DRIVES): the printer list starts empty.";
    }
    if (std::string host;
        dos::FileSystem::Instance().ToHostPath(PrinterFileName, host) == dos::Error::None)
        dos::RemoveStaleTemporaries(host.substr(0, host.find_last_of('/')));
    // Read only: a shared directory of definitions may be read-only, and reading needs no more.
    TStreamFile file = OpenStoredFile(PrinterFileName, stOpenRead, kPrinterFileMaxBytes);
    if (!file.Opened()) {
        PrinterList = std::make_unique<TPrinterCollection>();
        unkeptFile = DosFileExists(PrinterFileName);
        if (!unkeptFile)
            return {};
        return PrinterFileName + " could not be read (" + file.Reason +
               "). The printer list starts empty; the file is copied aside before it is replaced.";
    }
    PrinterList = file.Stream->GetAs<TPrinterCollection>();
    const bool damaged = file.Stream->Status() != stOk || !PrinterList;
    file.Stream.reset();
    if (!PrinterList)
        PrinterList = std::make_unique<TPrinterCollection>();
    if (!damaged)
        return {};
    std::string message = PrinterFileName +
                          " is damaged: " + DefinitionCount(PrinterList->Count()) +
                          " could be read.";
    std::string aside;
    std::string reason;
    if (KeepAside(aside, reason)) {
        message += " The damaged file was kept as " + aside + ".";
    } else {
        unkeptFile = true;
        message += " It could not be copied aside (" + reason + "), so it is not replaced.";
    }
    return message;
}

std::string SavePrinters() {
    if (!PrinterList)
        return {};
    // No other VESK writes the definitions while this one does.
    const TSaveLock saveLock(PrinterFileName);
    if (!saveLock.Failure().empty())
        return saveLock.Failure() + KeptForThisRun();
    std::string notice;
    if (unkeptFile && DosFileExists(PrinterFileName)) {
        std::string aside;
        std::string reason;
        if (!KeepAside(aside, reason)) {
            return PrinterFileName +
                   " was not written: it could not be read at start, and a copy " +
                   "of it could not be kept (" + reason + ")." + KeptForThisRun();
        }
        notice =
            "The old " + PrinterFileName + ", which could not be read, was kept as " + aside + ".";
    }
    unkeptFile = false;
    TStreamFile file = OpenStreamFile(PrinterFileName, stCreate);
    if (file.Opened())
        file.Stream->Put(PrinterList.get());
    if (!file.Close()) {
        if (!notice.empty())
            notice += ' ';
        notice +=
            PrinterFileName + " could not be written (" + file.Reason + ")." + KeptForThisRun();
    }
    return notice;
}

void RegisterPrinterTypes() {
    RegisterType({PrinterDefStreamType, &TPrinterDef::Load});
    RegisterType({PrinterCollectionStreamType, &TPrinterCollection::Load});
}
