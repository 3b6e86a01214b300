#include "catalogue/catalogue_file.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "catalogue/name_lists.h"
#include "platform/dos/file.h"
#include "platform/dos/file_system.h"
#include "platform/dos/host_facts.h"
#include "platform/dos/names.h"
#include "platform/tv/collection_stream.h"
#include "platform/tv/formatstr.h"
#include "storage/save_lock.h"
#include "storage/stored_object.h"
#include "storage/stream_file.h"

namespace {

constexpr int kSaveAttempts = 5;

// Long work on the file for its lifetime, told to the listener (which may be none).
class TLongWork {
  public:
    explicit TLongWork(TCatalogueListener* listener) : listener_(listener) {
        if (listener_ != nullptr)
            listener_->WorkBegins();
    }
    ~TLongWork() {
        if (listener_ != nullptr)
            listener_->WorkEnds();
    }
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

  private:
    TCatalogueListener* listener_;  // lifetime: the catalogue's, which outlives the work
};

std::string UnheldText(int read, int unheld) {
    return FormatStr(
        "%s holds %d drawings, more than the %d a catalogue takes: the first %d "
        "were read, %d drawings beyond them are not in the catalogue.",
        {std::string(CatalogueFileName), read + unheld, MaxCollectionSize, read, unheld});
}

std::unique_ptr<TDrawingCollection> NewCatalogue() {
    return std::make_unique<TDrawingCollection>(100, 100);
}

// A host path that nothing has yet: path, then path1, path2, ...
std::string FreeHostName(const std::string& path) {
    std::string name = path;
    for (int n = 1; dos::HostNameTaken(name) && n < 1000; ++n)
        name = path + std::to_string(n);
    return name;
}

}  // namespace

const std::string& TCatalogue::ElsewhereName() {
    if (elsewhere_.empty())
        elsewhere_ = FreeCopyName(CatalogueFileName, ".new");
    return elsewhere_;
}

void TCatalogue::ReadFile(TLoadReport& report, TNameListsBuilder& names) {
    NoteRead();
    TStreamFile file = OpenStoredFile(CatalogueFileName, stOpen, CatalogueFileMaxBytes);
    if (file.Error == dos::Error::AccessDenied) {
        file = OpenStoredFile(CatalogueFileName, stOpenRead, CatalogueFileMaxBytes);
        if (file.Opened()) {
            report.ReadOnly = true;
            report.Messages.push_back(std::string(CatalogueFileName) +
                                      " may not be written: changes to the catalogue cannot be "
                                      "saved.");
        }
    }
    if (!file.Opened()) {
        drawings_ = NewCatalogue();
        if (!IsMissingFile(file.Error)) {
            unread_ = true;
            report.Messages.push_back(std::string(CatalogueFileName) + " could not be read (" +
                                      file.Reason +
                                      "). The catalogue starts empty; the file is kept.");
        }
        return;
    }
    int unheld = 0;
    drawings_ = TDrawingCollection::Read(
        *file.Stream,
        [&](const TDrawing& d) {
            names.Add(d);
            TellWorkStep();
        },
        unheld);
    const bool damaged = !ReadWhole(*file.Stream) || !drawings_;
    file.Stream.reset();
    if (!drawings_)
        drawings_ = NewCatalogue();
    bool kept = false;
    if (damaged) {
        std::string message =
            FormatStr("%s is damaged: %d drawings could be read.",
                      {std::string(CatalogueFileName), static_cast<int32_t>(drawings_->Count())}) +
            KeepDamagedAside(CatalogueFileName, kept);
        if (!kept) {
            unread_ = true;
            message += " It is not replaced: the catalogue is saved as " + ElsewhereName() +
                       " until a copy can be made.";
        }
        report.Messages.push_back(message);
    }
    if (unheld > 0) {
        report.Unheld = UnheldText(drawings_->Count(), unheld);
        // A save would drop them: the whole file is copied aside first, unless it was already.
        unread_ |= !kept;
    }
}

// The file the catalogue goes to: vesk.dat once the file read at start is kept aside (or gone),
// else the other name, told.
std::string TCatalogue::FileTarget(std::string& notice) {
    if (!unread_ || !DosFileExists(CatalogueFileName)) {
        unread_ = false;
        return CatalogueFileName;
    }
    const std::string aside = DamagedCopyName(CatalogueFileName);
    std::string reason;
    if (CopyDosFile(CatalogueFileName, aside, reason)) {
        unread_ = false;
        notice = "The old " + std::string(CatalogueFileName) +
                 ", which could not be read whole, was kept as " + aside + ".";
        return CatalogueFileName;
    }
    notice = std::string(CatalogueFileName) +
             " could not be read whole at start and cannot be copied aside (" + reason +
             "), so it is not replaced: the catalogue was saved as " + ElsewhereName() + ".";
    return ElsewhereName();
}

std::string TCatalogue::WriteFile() {
    // From the check that the file is the one read to its rename, no other VESK saves it.
    const TSaveLock saveLock(CatalogueFileName);
    if (!saveLock.Failure().empty())
        return saveLock.Failure() + " The changes are kept for another save.";
    std::string notice;
    const std::string target = FileTarget(notice);
    const bool ownFile = target == CatalogueFileName;
    // A copy under another name is readable by no more people than the catalogue itself.
    const dos::CreateOptions options{.ModeAtMost =
                                         ownFile ? 07777 : ModeOfDosFile(CatalogueFileName)};
    std::string message;
    // Another program may replace the file while this save is written: the file then takes
    // this one's place only after that one, too, is merged in.
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        if (std::string failure; ownFile && !BringUpToDate(failure))
            return failure;
        bool savedMeanwhile = false;
        dos::File::ReplaceCheck check;
        if (ownFile) {
            check = [this, &savedMeanwhile](std::string& reason) {
                savedMeanwhile = !StillAsRead();
                if (savedMeanwhile)
                    reason = "it was saved by someone else meanwhile";
                return !savedMeanwhile;
            };
        }
        // Only where there was a file before can anything be said of the old one.
        const char* consequence = DosFileExists(target)
                                      ? "The old file is unchanged; the changes are not saved."
                                      : "The changes are not saved.";
        message =
            WriteStoredObject(target.c_str(), *drawings_, consequence, std::move(check), options);
        if (!savedMeanwhile)
            break;
    }
    if (!message.empty())
        return message;
    if (ownFile)
        NoteWritten();
    sharing_.AddNotice(notice);
    return {};
}

TLoadReport TCatalogue::Load() {
    TLoadReport report;
    const TLongWork work(listener_);
    // The names are gathered as each record is read: a second pass over them all would reach
    // every record's texts again from memory.
    TNameListsBuilder names;
    ReadFile(report, names);
    TakeNameLists(names);
    return report;
}

std::string TCatalogue::Save() {
    if (!dirty_ || !drawings_ || ReadOnly())
        return {};
    const TLongWork work(listener_);
    std::string message = WriteFile();
    // Saved: the way out after a signal, which saves again, has nothing left to write.
    if (message.empty())
        dirty_ = false;
    return message;
}
std::string TCatalogue::Rescue() const {
    if (!drawings_)
        return {};
    const std::string unsaved = std::string(CatalogueFileName) + ".unsaved";
    std::vector<std::string> places;
    if (std::string beside;
        dos::FileSystem::Instance().ToHostPath(unsaved, beside) == dos::Error::None)
        places.push_back(std::move(beside));
    for (const std::string& dir : dos::HostSpareDirectories())
        places.push_back(dir + "/" + dos::DosNameToHost(unsaved));
    // A copy in a shared place such as /tmp is readable by no more people than the catalogue,
    // and never replaces another's copy that took the same name meanwhile.
    const dos::CreateOptions options{.ModeAtMost = ModeOfDosFile(CatalogueFileName),
                                     .NewName = true};
    for (const std::string& place : places) {
        const std::string target = FreeHostName(place);
        if (WriteStoredObjectToHost(target, *drawings_, options).empty())
            return dos::HostNameToDos(target).value_or(target);
    }
    return {};
}

TCatalogueRead ReadCatalogueFile(std::string_view dosPath) {
    RegisterCatalogueTypes();
    TCatalogueRead read;
    TStreamFile file = OpenStoredFile(dosPath, stOpenRead, CatalogueFileMaxBytes);
    if (!file.Opened()) {
        read.Failure = std::string(dosPath) + (IsMissingFile(file.Error)
                                                   ? " does not exist"
                                                   : " could not be read (" + file.Reason + ")");
        return read;
    }
    int unheld = 0;
    auto drawings = TDrawingCollection::Read(
        *file.Stream, [](const TDrawing&) {}, unheld);
    if (file.Stream->Status() != stOk || !drawings) {
        read.Failure = FormatStr("%s is damaged: only %d drawings could be read",
                                 {std::string(dosPath), drawings ? drawings->Count() : 0});
        return read;
    }
    if (unheld > 0) {
        read.Failure =
            FormatStr("%s holds %d drawings, more than the %d a catalogue takes",
                      {std::string(dosPath), drawings->Count() + unheld, MaxCollectionSize});
        return read;
    }
    read.Drawings = std::move(drawings);
    return read;
}
