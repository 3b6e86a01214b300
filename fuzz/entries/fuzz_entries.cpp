/*
 * Feeds arbitrary bytes to the catalogue and settings readers, and to a whole load from a drive,
 * and checks that whatever comes out keeps the program's rules. Each check answers an empty text
 * when all is well and otherwise describes a problem, which is passed up unchanged to the caller.
 * The stream targets walk the object read and write it back, and the catalogue is then changed as
 * well; the drive target loads, saves and loads again. The catalogue and the settings are global
 * state, so every target renews the catalogue first, and the drive target releases both at its
 * end. A table gives the targets their names.
 */
#include "fuzz_entries.h"

#include <algorithm>
#include <memory>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/drawing.h"
#include "platform/tv/objstream.h"
#include "scratch_drive.h"
#include "settings_store/settings_file.h"
#include "stream_checks.h"
#include "support/catalogue_start.h"

namespace fuzz {

namespace {

// As at program start: a catalogue of its own, empty, and the settings' stored type declared
// (a second declaration is refused harmlessly).
void StartCatalogue() {
    // One object serves all inputs; Renew gives each of them an empty catalogue, so nothing is
    // carried over from the input before.
    static TTestCatalogue catalogue;
    catalogue.Renew();
    InitSettingsStore();
}

std::string WalkRecord(const TDrawingCollection& catalogue, int index) {
    const TDrawing* d = catalogue.At(index);
    // Comes first, because all later checks look into the record.
    if (d == nullptr)
        return Numbered("null entry", index);
    if (d->FullPath().size() > 255)
        return Numbered("a full path longer than 255 characters at", index);
    if (d->Created.Length > 8 || d->Updated.Length > 8)
        return Numbered("a date longer than 8 characters at", index);
    TDrawingData data;
    d->FillData(data);
    // The dialog's fields are shorter than the record's texts may be, so only the beginnings are
    // compared: a client of 30 characters must match in its first 25.
    if (data.Client.Str() != d->Client().substr(0, 25) ||
        data.Comments.Str() != d->Comments().substr(0, 40) || data.Kind != d->Kind)
        return Numbered("the dialog's data differ from the record at", index);
    // Looks the entry up the other way round: the catalogue must lead from the record back to the
    // index it was read at.
    if (catalogue.IndexOf(d) != index)
        return Numbered("the catalogue cannot find its own entry", index);
    return {};
}

std::string WalkCatalogue(const TDrawingCollection& catalogue) {
    if (catalogue.Count() > catalogue.Limit() || catalogue.Limit() > MaxCollectionSize)
        return "a count or limit out of bounds";
    for (int i = 0; i < catalogue.Count(); ++i) {
        if (std::string problem = WalkRecord(catalogue, i); !problem.empty())
            return problem;
    }
    return {};
}

// The commands' changes on whatever was read: adding a drawing (new, or named like one held),
// removing one, and bad indexes; nothing may leave a null entry or lose count.
std::string ChangeCatalogue(TDrawingCollection& catalogue) {
    // Kept from call to call. The scope below makes it the current file system, so the paths given
    // to TDrawing are looked up there.
    static TScratchDrive drive;
    dos::InstanceScope scope(drive.Fs());
    const int count = catalogue.Count();
    int added = 0;
    // The second path reuses the name of the middle entry, index 2 of 5, to try a name already
    // held. An empty catalogue has none to offer, and the empty path is skipped.
    for (const std::string& path :
         {std::string("C:\\NEW.DWG"),
          count > 0 ? "C:\\" + std::string(catalogue.At(count / 2)->Name()) : std::string()}) {
        if (path.empty())
            continue;
        // Insert may refuse a drawing, so only those it accepted enter the expected count.
        if (catalogue.Insert(std::make_unique<TDrawing>(TDrawingData{}, path)) ==
            CollectionResult::Ok)
            ++added;
    }
    // The indexes -1 and Count() lie just outside the list and must remove nothing. Only 0 removes
    // an entry, if there is one.
    for (int index : {-1, catalogue.Count(), 0})
        catalogue.DeleteAt(index);
    // With 3 entries held and both drawings accepted, 3 + 2 - 1 gives 4. With nothing held and
    // nothing accepted it stays 0.
    const int expected = count + added - (count + added > 0 ? 1 : 0);
    if (catalogue.Count() != expected)
        return "adding and removing drawings gives a count of " +
               std::to_string(catalogue.Count()) + " for " + std::to_string(expected);
    return WalkCatalogue(catalogue);
}

// The list is taken by reference because it is lent to the global Settings for a while and then
// handed back to the caller.
std::string WalkSettings(std::unique_ptr<TSettingsList>& list) {
    for (int i = 0; i < list->Count(); ++i) {
        if (list->At(i).size() > 255)
            return Numbered("a setting longer than 255 characters at", i);
        // The answer is not used; the call is made to see that any text can be parsed as a
        // threshold.
        AutoSaveThreshold(list->At(i));
    }
    // The settings' readers see the list as the program's own.
    std::unique_ptr<TSettingsList> kept = std::move(Settings);
    // From here until the lists are swapped back there must be no return, or the caller would lose
    // its list and the program its own. A problem is therefore noted and the loop goes on.
    Settings = std::move(list);
    std::string problem;
    // Runs one step past either end, from -1 to SettingCount. The list read may also be shorter
    // than that, so texts are compared only for indexes it really has.
    for (int i = -1; i <= SettingCount; ++i) {
        const std::string text = SettingText(i);
        if (i >= 0 && i < Settings->Count() && text != Settings->At(i))
            problem = Numbered("a setting reads other than it holds at", i);
    }
    list = std::move(Settings);
    Settings = std::move(kept);
    return problem;
}

bool SortedAndUnique(const TStringCollection& list) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.At(i).empty() || list.At(i) == NoneText)
            return false;
        // Neighbours must rise strictly, so an equal pair fails as a duplicate just as a falling
        // one fails as out of order.
        if (i > 0 && CompareBytes(list.At(i - 1), list.At(i)) >= 0)
            return false;
    }
    return true;
}

bool Holds(const TStringCollection& list, std::string_view text) {
    int index = 0;
    // An empty text and the placeholder count as held, since SortedAndUnique forbids both in the
    // lists.
    return text == NoneText || text.empty() || list.Search(std::string(text), index);
}

// The state a load promises, whatever the files held.
std::string CheckLoadedState() {
    // Must come first: the checks below use all of these lists without asking again.
    if (!Drawings() || !Settings || !Clients() || !Products() || !Salesmen())
        return "a list is missing after loading";
    if (Settings->Count() != SettingCount)
        return "the settings do not hold four texts";
    if (std::string problem = WalkCatalogue(*Drawings()); !problem.empty())
        return problem;
    // Starts at 0, so for an empty catalogue the last number must be 0 too.
    uint16_t highest = 0;
    std::string problem;
    // The walk does not stop at a failure, so with several lacking texts the last drawing
    // concerned is the one reported.
    Drawings()->ForEach([&](const TDrawing& d) {
        highest = std::max(highest, d.Number);
        if (!Holds(*Clients(), d.Client()) || !Holds(*Products(), d.Product()) ||
            !Holds(*Salesmen(), d.Salesman()))
            problem = "a name list lacks a text of " + std::string(d.Name());
    });
    if (!problem.empty())
        return problem;
    if (highest != LastNumber())
        return "the numbering is not the highest number read";
    if (!SortedAndUnique(*Clients()) || !SortedAndUnique(*Products()) ||
        !SortedAndUnique(*Salesmen()))
        return "a name list is out of order, doubled or holds the placeholder";
    return {};
}

// One span of bytes is enough for both names, because LoadSaveLoad writes the same input to the
// catalogue file and the settings file.
std::string CheckCopiedAside(const TScratchDrive& drive, const TLoadReport& report,
                             std::span<const uint8_t> bytes) {
    for (const std::string& message : report.Messages) {
        for (const char* name : {CatalogueFileName, SettingsFileName}) {
            const std::string damaged = std::string(name) + " is damaged";
            // Only messages that begin with the file's name and "is damaged" call for a copy;
            // others are passed over.
            if (message.rfind(damaged, 0) != 0)
                continue;
            const std::string aside = std::string(name) + ".damaged";
            const std::vector<uint8_t> copy = drive.Read(aside);
            // Given both ends of both ranges, std::equal compares the lengths too, so a copy cut
            // short is noticed.
            if (!std::equal(copy.begin(), copy.end(), bytes.begin(), bytes.end()))
                return aside + " is not a copy of the damaged file";
        }
    }
    return {};
}

void ReleaseLoaded() {
    // Comes before SaveAndClose, so that closing has no noted change to save.
    TheCatalogue().ForgetChanges();
    SaveAndClose();
    Settings.reset();
}

std::string LoadSaveLoad(TScratchDrive& drive, std::span<const uint8_t> bytes) {
    drive.Write(CatalogueFileName, bytes);
    drive.Write(SettingsFileName, bytes);
    StartCatalogue();
    const TLoadReport first = LoadAtStart();
    if (std::string problem = CheckLoadedState(); !problem.empty())
        return problem;
    if (std::string problem = CheckCopiedAside(drive, first, bytes); !problem.empty())
        return problem;
    const int count = Drawings()->Count();
    // Four entries are certain here, because CheckLoadedState has compared the count. They are
    // copied since the list itself is dropped before the second load.
    const std::vector<std::string> settings = {Settings->At(0), Settings->At(1), Settings->At(2),
                                               Settings->At(3)};
    // Loading alone is no change; noting one makes SaveAndClose write the catalogue, so the second
    // load reads what the program wrote.
    TheCatalogue().NoteChange();
    if (const std::string message = SaveAndClose(); !message.empty())
        return "saving what was read failed: " + message;
    if (const std::string message = SaveSettings(); !message.empty())
        return "saving the settings read failed: " + message;
    // Dropped so that the second load has to bring the settings back from the drive.
    Settings.reset();
    StartCatalogue();
    const TLoadReport second = LoadAtStart();
    // The first load may complain about the input, but a file the program has written itself must
    // load without a message.
    if (!second.Messages.empty())
        return "what was saved loads with a message: " + second.Messages.front();
    if (Drawings()->Count() != count)
        return "what was saved loads with another count";
    for (int i = 0; i < SettingCount; ++i) {
        if (Settings->At(i) != settings[static_cast<size_t>(i)])
            return Numbered("a saved setting loads otherwise at", i);
    }
    return CheckLoadedState();
}

// Names must stay unique, because FindFuzzTarget answers the first match.
constexpr TFuzzTarget kTargets[] = {
    {"catalogue_reader", &ReadCatalogueBytes}, {"settings_reader", &ReadSettingsBytes},
    {"catalogue_load", &LoadFromDrive},        {"printers_reader", &ReadPrinterBytes},
    {"printers_load", &LoadPrintersFromDrive}, {"slide_reader", &DrawSlideBytes},
    {"slide_render", &RenderSlideBytes},       {"preview_reader", &ReadPreviewBytes},
    {"properties_reader", &ReadPropertyBytes},
};

}  // namespace

std::span<const TFuzzTarget> FuzzTargets() {
    return kTargets;
}

// The answer points into the constant table, so the caller does not own it; an unknown name gives
// null.
const TFuzzTarget* FindFuzzTarget(std::string_view name) {
    for (const TFuzzTarget& target : kTargets) {
        if (target.Name == name)
            return &target;
    }
    return nullptr;
}

std::string ReadCatalogueBytes(std::span<const uint8_t> bytes) {
    StartCatalogue();
    auto in = StreamOver(bytes);
    std::unique_ptr<TDrawingCollection> catalogue = in->GetAs<TDrawingCollection>();
    // Bytes that yield no catalogue are a valid outcome, not a problem.
    if (!catalogue)
        return {};
    if (std::string problem = WalkCatalogue(*catalogue); !problem.empty())
        return problem;
    if (std::string problem = CheckRoundTrip(*catalogue); !problem.empty())
        return problem;
    // Last, because it alters the catalogue; the walk and the round trip are to see it as it was
    // read.
    return ChangeCatalogue(*catalogue);
}

std::string ReadSettingsBytes(std::span<const uint8_t> bytes) {
    StartCatalogue();
    auto in = StreamOver(bytes);
    std::unique_ptr<TSettingsList> list = in->GetAs<TSettingsList>();
    if (!list)
        return {};
    // WalkSettings hands the list back when it is done, so the round trip below still has it.
    if (std::string problem = WalkSettings(list); !problem.empty())
        return problem;
    return CheckRoundTrip(*list);
}

std::string LoadFromDrive(std::span<const uint8_t> bytes) {
    static TScratchDrive drive;
    // The drive outlives the call, so files left by the input before are removed first.
    drive.Clear();
    dos::InstanceScope scope(drive.Fs());
    std::string problem = LoadSaveLoad(drive, bytes);
    // Runs whether or not a problem was found, and while the scope still holds the scratch drive
    // as the current one. The problem is kept in a variable for that reason.
    ReleaseLoaded();
    return problem;
}

}  // namespace fuzz
