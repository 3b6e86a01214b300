/*
 * Loads the catalogue and the settings at start and saves them, each as the single stored object
 * of its file. InitCatalogUnit comes first, as it registers the stream types and clears the flags;
 * LoadCatalogue then fills the lists and notes a file that could not be read. Those flags decide
 * what a later save may replace: the unread file is copied aside first, and a catalogue that
 * cannot be copied goes to another name. A catalogue save also brings in what others saved, and
 * tries again when that happens during the write.
 */
#include "catalog/catalog_file.h"

#include <algorithm>

#include "catalog/catalog.h"
#include "catalog/catalog_share.h"
#include "catalog/name_lists.h"
#include "catalog/stream_file.h"
#include "catalog/wait_window.h"
#include "controls/number_text.h"
#include "platform/dos/file.h"
#include "platform/dos/file_system.h"
#include "platform/tv/collection_stream.h"
#include "platform/tv/formatstr.h"

// Once loaded it holds SettingCount entries; while it is null, SettingText answers the defaults.
std::unique_ptr<TSettingsList> Settings;
uint16_t AutoSaveEvery = 0;

namespace {

// Indexed by setting number, so the order must be that of the stored list.
constexpr std::string_view kDefaults[SettingCount] = {"*.dwg", "c:\\acad.bat", "Epson", "5"};
// Limits how often WriteCatalogue starts again because someone else keeps saving.
constexpr int kSaveAttempts = 5;

// Keeps a copy of a damaged file and says where, for the message; kept tells whether it was.
std::string KeepAside(const std::string& fileName, bool& kept) {
    const std::string aside = DamagedCopyName(fileName);
    std::string reason;
    kept = CopyDosFile(fileName, aside, reason);
    if (kept)
        return " The damaged file was kept as " + aside + ".";
    return " The damaged file could not be copied aside (" + reason + ").";
}

// Files that were there at start but could not be read whole, and have no copy yet: each is
// copied aside before a save may replace it, so that a file the program could not read is never
// lost.
bool catalogueUnread = false;
bool settingsUnread = false;
// Where the catalogue is saved while its damaged file cannot be copied aside.
std::string catalogueElsewhere;

std::string CatalogueElsewhere() {
    // The free name is chosen once and remembered, so later saves of the run go to the same file
    // instead of a new one each time.
    if (catalogueElsewhere.empty())
        catalogueElsewhere = FreeCopyName(CatalogFileName, ".new");
    return catalogueElsewhere;
}

void NoteUnread(TLoadReport& report, const TStreamFile& file, const char* fileName, bool& unread,
                const char* consequence) {
    unread = true;
    report.Messages.push_back(std::string(fileName) + " could not be read (" + file.Reason + "). " +
                              consequence);
}

// Empty when the file may be replaced: it was read, or its bytes are now kept aside.
std::string KeepUnreadAside(const char* fileName, bool& unread) {
    if (!unread)
        return {};
    const std::string aside = DamagedCopyName(fileName);
    std::string reason;
    if (!CopyDosFile(fileName, aside, reason)) {
        return std::string(fileName) + " could not be read at start nor copied aside (" + reason +
               "); it is not replaced.";
    }
    // Cleared only once the copy exists; after a failed copy the next save tries again.
    unread = false;
    return {};
}

// A save writes the one object and nothing after it; anything else read is damage.
bool ReadWhole(TBufStream& stream) {
    return stream.Status() == stOk && stream.GetPos() == stream.GetSize();
}

std::unique_ptr<TDrawingCollection> NewCatalogue() {
    return std::make_unique<TDrawingCollection>(100, 100);
}

void ReadCatalogue(TLoadReport& report) {
    // Noted before the file is opened, so that a save landing during the read counts as a later
    // change and not as something already read.
    catalogue_sharing::NoteRead();
    TStreamFile file = OpenStreamFile(CatalogFileName, stOpen);
    // The first attempt asks for write access, though nothing is written here, to learn at start
    // whether saving is possible. Only a denial leads to the second, read-only attempt.
    if (file.Error == dos::Error::AccessDenied) {
        file = OpenStreamFile(CatalogFileName, stOpenRead);
        if (file.Opened()) {
            report.ReadOnly = true;
            report.Messages.push_back(std::string(CatalogFileName) +
                                      " may not be written: changes to the catalogue cannot be "
                                      "saved.");
        }
    }
    if (!file.Opened()) {
        Drawings = NewCatalogue();
        // A missing file is simply a new catalogue and gives no message; any other failure marks
        // the file as unread.
        if (!IsMissingFile(file.Error)) {
            NoteUnread(report, file, CatalogFileName, catalogueUnread,
                       "The catalogue starts empty; the file is kept.");
        }
        return;
    }
    Drawings = file.Stream->GetAs<TDrawingCollection>();
    // Must be judged while the stream is open. Bytes left over after the object count as damage,
    // even when a catalogue came out of it.
    const bool damaged = !ReadWhole(*file.Stream) || !Drawings;
    // Closed before KeepAside copies the same file.
    file.Stream.reset();
    if (!Drawings)
        Drawings = NewCatalogue();
    if (damaged) {
        bool kept = false;
        std::string message =
            FormatStr("%s is damaged: %d drawings could be read.",
                      {std::string(CatalogFileName), static_cast<int32_t>(Drawings->Count())}) +
            KeepAside(CatalogFileName, kept);
        // With a copy kept, the next save may replace the damaged file; only without one is it
        // marked unread.
        if (!kept) {
            catalogueUnread = true;
            message += " It is not replaced: the catalogue is saved as " + CatalogueElsewhere() +
                       " until a copy can be made.";
        }
        report.Messages.push_back(message);
    }
}

// Missing settings take their defaults; a list of more than four keeps the first four.
void CompleteSettings() {
    auto complete = std::make_unique<TSettingsList>();
    for (int i = 0; i < SettingCount; ++i) {
        // A stored list of two keeps both its entries and takes "Epson" and "5" as the third and
        // fourth.
        complete->Insert(Settings && i < Settings->Count() ? Settings->At(i)
                                                           : std::string(kDefaults[i]));
    }
    Settings = std::move(complete);
}

void ReadSettings(TLoadReport& report) {
    TStreamFile file = OpenStreamFile(SettingsFileName, stOpenRead);
    if (!file.Opened()) {
        Settings.reset();
        CompleteSettings();
        if (!IsMissingFile(file.Error)) {
            NoteUnread(report, file, SettingsFileName, settingsUnread,
                       "The settings take their defaults; the file is kept.");
        }
        return;
    }
    Settings = file.Stream->GetAs<TSettingsList>();
    // Judged before CompleteSettings, which brings the list to the right length and so hides that
    // entries were missing.
    const bool damaged = !ReadWhole(*file.Stream) || !Settings || Settings->Count() != SettingCount;
    file.Stream.reset();
    CompleteSettings();
    if (damaged) {
        bool kept = false;
        report.Messages.push_back(std::string(SettingsFileName) +
                                  " is damaged: missing settings take their defaults." +
                                  KeepAside(SettingsFileName, kept));
    }
}

// Writes the object as the file's one stored object; the message for the user when that failed.
std::string WriteStoredObject(const char* fileName, const TStreamable& object,
                              const char* consequence, dos::File::ReplaceCheck check = {}) {
    TStreamFile file = OpenStreamFile(fileName, stCreate, std::move(check));
    if (file.Opened())
        file.Stream->Put(&object);
    // Close gives the verdict on the whole write, and its reason goes into the message.
    if (file.Close())
        return {};
    return std::string(fileName) + " could not be written (" + file.Reason + "). " + consequence;
}

// The file the catalogue goes to: vesk.dat once the file read at start is kept aside (or gone),
// else the other name, told.
std::string CatalogueTarget(std::string& notice) {
    // If the unread file has gone meanwhile, nothing is left to protect and the usual name is free
    // again.
    if (!catalogueUnread || !DosFileExists(CatalogFileName)) {
        catalogueUnread = false;
        return CatalogFileName;
    }
    // The copy is tried again at each save while the flag is set, so the catalogue returns to its
    // usual name as soon as one succeeds.
    const std::string aside = DamagedCopyName(CatalogFileName);
    std::string reason;
    if (CopyDosFile(CatalogFileName, aside, reason)) {
        catalogueUnread = false;
        notice = "The old " + std::string(CatalogFileName) +
                 ", which could not be read whole, was kept as " + aside + ".";
        return CatalogFileName;
    }
    notice = std::string(CatalogFileName) +
             " could not be read whole at start and cannot be copied aside (" + reason +
             "), so it is not replaced: the catalogue was saved as " + CatalogueElsewhere() + ".";
    return CatalogueElsewhere();
}

std::string WriteCatalogue() {
    std::string notice;
    const std::string target = CatalogueTarget(notice);
    // Merging and the check for other saves concern only the shared file, not the substitute name.
    const bool ownFile = target == CatalogFileName;
    std::string message;
    // Another save may land while this one is written: the file then takes this one's place
    // only after that one, too, is merged in.
    for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
        // If the other saves cannot be merged in, the save ends here, before anything is written.
        if (std::string failure; ownFile && !catalogue_sharing::BringUpToDate(failure))
            return failure;
        // Fresh for each attempt, and set by the check through a reference; it tells a refusal
        // because of another save from a real write error.
        bool savedMeanwhile = false;
        dos::File::ReplaceCheck check;
        if (ownFile) {
            check = [&savedMeanwhile](std::string& reason) {
                savedMeanwhile = !catalogue_sharing::StillAsRead();
                if (savedMeanwhile)
                    reason = "it was saved by someone else meanwhile";
                return !savedMeanwhile;
            };
        }
        // Only where there was a file before can anything be said of the old one.
        const char* consequence = DosFileExists(target)
                                      ? "The old file is unchanged; the changes are not saved."
                                      : "The changes are not saved.";
        message = WriteStoredObject(target.c_str(), *Drawings, consequence, std::move(check));
        // Success and a real write error both end the loop. If the fifth attempt also meets
        // another save, its message is what the user gets.
        if (!savedMeanwhile)
            break;
    }
    if (!message.empty())
        return message;
    // Done only after a good write, so that the program's own save is not taken for someone else's
    // next time.
    if (ownFile)
        catalogue_sharing::NoteWritten();
    // The notice speaks of the save as done, so it is passed on only after the write has
    // succeeded.
    catalogue_sharing::AddNotice(notice);
    return {};
}

}  // namespace

std::unique_ptr<TStreamable> TSettingsList::Load(TStream& s) {
    return LoadStringCollection<TSettingsList>(s, 4, 0);
}

std::string_view DefaultSetting(int index) {
    return index >= 0 && index < SettingCount ? kDefaults[index] : std::string_view();
}

std::string SettingText(int index) {
    if (Settings && index >= 0 && index < Settings->Count())
        return Settings->At(index);
    return std::string(DefaultSetting(index));
}

uint16_t AutoSaveThreshold(std::string_view text) {
    const auto number = ReadNumber(text);
    if (!number || *number < 0)
        return 0;
    // Held at the top of the range: 70000 becomes 65535, where a plain cast would wrap round to
    // 4464.
    return static_cast<uint16_t>(std::min<int32_t>(*number, UINT16_MAX));
}

void InitCatalogUnit() {
    RegisterType({DrawingStreamType, &TDrawing::Load});
    RegisterType({DrawingCollectionStreamType, &TDrawingCollection::Load});
    RegisterType({StringCollectionType, &TStringCollection::Load});
    RegisterType({SettingsListStreamType, &TSettingsList::Load});
    // The module's state is reset too, so nothing noted in an earlier start carries over.
    CatalogDirty = false;
    LastNumber = 0;
    catalogueUnread = false;
    settingsUnread = false;
    catalogueElsewhere.clear();
    catalogue_sharing::Reset();
}

TLoadReport LoadCatalogue() {
    TLoadReport report;
    TWaitWindowScope wait;
    ReadCatalogue(report);
    ReadSettings(report);
    // Needs the settings just read; a text that holds no number, or a negative one, gives 0.
    AutoSaveEvery = AutoSaveThreshold(SettingText(AutoSaveSetting));
    BuildNameLists();
    return report;
}

void BuildNameLists() {
    TNameListsBuilder names;
    if (Drawings)
        Drawings->ForEach([&](const TDrawing& d) { names.Add(d); });
    // Published even without a catalogue; the lists are then built from no drawings.
    names.Publish();
}

std::string SaveCatalogue(bool disposeLists) {
    std::string message;
    // A good write does not clear CatalogDirty, so after the first change each later save writes
    // again.
    if (CatalogDirty && Drawings && !CatalogueIsReadOnly()) {
        TWaitWindowScope wait;
        message = WriteCatalogue();
    }
    // The lists are released whether or not the write succeeded, and the lock is let go last,
    // after the write.
    if (disposeLists) {
        Drawings.reset();
        Products.reset();
        Clients.reset();
        Salesmen.reset();
        catalogue_sharing::ReleaseLock();
    }
    return message;
}

std::string SaveSettings() {
    if (CatalogueIsReadOnly())
        return std::string(SettingsFileName) +
               " is not written in a read-only session: the settings are kept for this run.";
    // The unread file must be kept aside before the new settings take its place; if it cannot be,
    // the save stops with the reason.
    if (std::string message = KeepUnreadAside(SettingsFileName, settingsUnread); !message.empty())
        return message;
    if (!Settings)
        return {};
    return WriteStoredObject(SettingsFileName, *Settings, "The settings are kept for this run.");
}

// Works on a list of its own and leaves Drawings and the flags alone; the caller gets either the
// drawings or a Failure text.
TCatalogueRead ReadCatalogueFile(std::string_view dosPath) {
    TCatalogueRead read;
    TStreamFile file = OpenStreamFile(dosPath, stOpenRead);
    if (!file.Opened()) {
        read.Failure = std::string(dosPath) + (IsMissingFile(file.Error)
                                                   ? " does not exist"
                                                   : " could not be read (" + file.Reason + ")");
        return read;
    }
    auto drawings = file.Stream->GetAs<TDrawingCollection>();
    // A damaged file is refused as a whole, where ReadCatalogue keeps the part it could read; the
    // count goes only into the message.
    if (file.Stream->Status() != stOk || !drawings) {
        read.Failure = FormatStr("%s is damaged: only %d drawings could be read",
                                 {std::string(dosPath), drawings ? drawings->Count() : 0});
        return read;
    }
    read.Drawings = std::move(drawings);
    return read;
}
