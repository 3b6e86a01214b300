/*
 * Tries printer definitions in two ways: read from a memory stream, and loaded through the
 * program's own start-up path from a scratch drive. Both walk the resulting list with
 * WalkPrinters, which holds every definition against the dialog's data, the lookups and the order
 * of names. The memory path then stores and changes the list; the drive path saves it and loads it
 * again, working on the global PrinterList. The types are registered before either path touches a
 * stream.
 */
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "fuzz_entries.h"
#include "platform/tv/collection.h"
#include "printers/printer_def.h"
#include "printers/printer_store.h"
#include "scratch_drive.h"
#include "stream_checks.h"

namespace fuzz {

namespace {

// The definitions file as the program finds it when KAVELOR names this directory.
constexpr const char* kDirectory = "C:\\DEFS";
constexpr const char* kHostFile = "DEFS/kavelor.dat";
constexpr const char* kHostCopy = "DEFS/kavelor.dat.damaged";

void StartPrinters() {
    // The static's initializer runs once in the process, so trying many inputs does not repeat the
    // registration from here; the comma expression supplies the value to keep.
    static const bool registered = (RegisterPrinterTypes(), true);
    (void)registered;
}

TPrinterData DataNamed(std::string_view name) {
    TPrinterData data;
    data.Name.Assign(name);
    data.Normal.Assign("1B40");
    data.Compressed.Assign("0F");
    data.Eject.Assign("0C");
    data.LinesPerPage.Set(66);
    return data;
}

// What the dialog and the chooser see of one definition.
std::string WalkDefinition(const TPrinterCollection& list, int index) {
    const TPrinterDef* def = list.At(index);
    if (def == nullptr)
        return Numbered("null definition", index);
    if (list.ItemText(index) != def->Name())
        return Numbered("the list shows another name than it holds at", index);
    TPrinterData data;
    def->GetData(data);
    // A definition from a file may hold texts longer than the dialog's fields, so each is cut to
    // PrinterTextLength before it is compared with the field.
    if (data.Name.Str() != std::string_view(def->Name()).substr(0, PrinterTextLength) ||
        data.Normal.Str() != std::string_view(def->Normal()).substr(0, PrinterTextLength) ||
        data.Compressed.Str() != std::string_view(def->Compressed()).substr(0, PrinterTextLength) ||
        data.Eject.Str() != std::string_view(def->Eject()).substr(0, PrinterTextLength) ||
        data.LinesPerPage.Get() != def->LinesPerPage())
        return Numbered("the dialog's data differ from the definition at", index);
    // Decoding changes data itself, so the comparison with the definition has to come before it.
    DecodeControls(data);
    if (data.Normal.Str().size() > PrinterTextLength || data.Eject.Str().size() > PrinterTextLength)
        return Numbered("decoded controls longer than their field at", index);
    // Names are compared here, not addresses, because a file may hold one name twice and the
    // search may meet the other definition first. IndexOf below is the lookup that must tell the
    // two apart.
    const TPrinterDef* found = list.FindByName(def->Name());
    if (found == nullptr || found->Name() != def->Name())
        return Numbered("the list cannot find a definition by its name at", index);
    if (list.IndexOf(def) != index)
        return Numbered("the list cannot find its own definition", index);
    // Only a strictly greater predecessor breaks the order; equal neighbours pass.
    if (index > 0 && list.Compare(list.At(index - 1)->Name(), def->Name()) > 0)
        return Numbered("the names are out of order at", index);
    return {};
}

std::string WalkPrinters(const TPrinterCollection& list) {
    if (list.Count() > list.Limit() || list.Limit() > MaxCollectionSize)
        return "a count or limit out of bounds";
    for (int i = 0; i < list.Count(); ++i) {
        if (std::string problem = WalkDefinition(list, i); !problem.empty())
            return problem;
    }
    return {};
}

// The chooser's add and edit on whatever was read: a new name, a name held, a rename to a free
// name and to a taken one; the list stays in order and loses nothing.
std::string ChangePrinters(TPrinterCollection& list) {
    // Count and held are taken before Add, which may alter both.
    const int count = list.Count();
    const bool held = list.FindByName("Fuzz") != nullptr;
    const PrinterEditResult added = list.Add(DataNamed("Fuzz"));
    // A stored Delta of 0 fixes the list at its stored Limit, as a collection of that header.
    const bool full = count >= MaxCollectionSize || (count >= list.Limit() && list.Delta() == 0);
    // A held name outranks a full list. With Limit 3, Delta 0 and three definitions, adding "Fuzz"
    // must give ListFull, but NameTaken if one of the three is already "Fuzz".
    const PrinterEditResult expected = held   ? PrinterEditResult::NameTaken
                                       : full ? PrinterEditResult::ListFull
                                              : PrinterEditResult::Ok;
    if (added != expected)
        return "adding a printer gives an unexpected answer";
    if (list.Count() != count + (added == PrinterEditResult::Ok ? 1 : 0))
        return "adding a printer gives another count";
    if (list.Count() > 1) {
        TPrinterDef& renamed = *list.At(list.Count() / 2);
        // The name grows by one byte until it is free: if "\xFF" is held, two such bytes are tried
        // next. Should every length up to PrinterTextLength be taken, the rename is skipped.
        std::string name = "\xFF";
        while (list.FindByName(name) != nullptr && name.size() < PrinterTextLength)
            name += '\xFF';
        if (list.FindByName(name) == nullptr) {
            if (list.Update(renamed, DataNamed(name)) != PrinterEditResult::Ok)
                return "renaming a printer to a free name is refused";
            // The address is compared because the rename must keep the same object, even where its
            // place in the order changes.
            if (list.FindByName(name) != &renamed)
                return "a renamed printer is not found by its new name";
        }
        // The rename may have moved the definition to the front, so index 0 is not sure to be
        // another one. The list holds at least two here, so one of the first two places is.
        TPrinterDef& other = *(list.At(0) == &renamed ? list.At(1) : list.At(0));
        const std::string before = other.Name();
        // A longer stored name would be cut by the dialog's field and be another name.
        if (renamed.Name().size() <= PrinterTextLength &&
            list.Update(other, DataNamed(renamed.Name())) != PrinterEditResult::NameTaken)
            return "renaming a printer to a taken name is not refused";
        if (other.Name() != before)
            return "a refused rename changed the printer";
    }
    // This object was never inserted, yet its name may well be in the list, so the refusal has to
    // rest on the object and not on the name.
    TPrinterDef stranger(DataNamed("Fuzz"));
    if (list.Update(stranger, DataNamed("Other")) != PrinterEditResult::NotInList)
        return "a definition of no list is changed in this one";
    return WalkPrinters(list);
}

std::string CheckCopiedAside(const TScratchDrive& drive, const std::string& message,
                             std::span<const uint8_t> bytes) {
    // Searching backwards from position 0 can only match there, so this asks whether the message
    // starts with these words.
    if (message.rfind(PrinterFileName + " is damaged", 0) != 0)
        return "a damaged definitions file is told otherwise: " + message;
    if (message.find(" was kept as ") == std::string::npos)
        return "a damaged definitions file is not copied aside: " + message;
    const std::vector<uint8_t> copy = drive.Read(kHostCopy);
    // Exists is asked as well, so that a missing copy cannot pass for an empty one when the input
    // is empty.
    if (!drive.Exists(kHostCopy) ||
        !std::equal(copy.begin(), copy.end(), bytes.begin(), bytes.end()))
        return "the copy aside is not a copy of the damaged file";
    return {};
}

// What reading the bytes straight from memory gives: the count, and whether they were whole.
std::pair<int, bool> ReadDirectly(std::span<const uint8_t> bytes) {
    auto in = StreamOver(bytes);
    std::unique_ptr<TPrinterCollection> list = in->GetAs<TPrinterCollection>();
    // A stream that gives no list counts as an empty list that is not whole. The status is taken
    // after the reading, so it covers the entire list.
    return {list ? list->Count() : 0, list && in->Status() == stOk};
}

std::string LoadSaveLoad(TScratchDrive& drive, std::span<const uint8_t> bytes) {
    drive.Write(kHostFile, bytes);
    const std::string message = LoadPrinters();
    if (!PrinterList)
        return "no printer list after loading";
    // The plain stream reading is the yardstick for the load: both must find the same count, and a
    // message must appear exactly when the bytes were not whole.
    const auto [count, whole] = ReadDirectly(bytes);
    if (PrinterList->Count() != count)
        return "loading gives another count than reading";
    if (whole != message.empty())
        return whole ? "a whole file loads with a message: " + message
                     : "a damaged file loads without a message";
    if (!whole) {
        if (std::string problem = CheckCopiedAside(drive, message, bytes); !problem.empty())
            return problem;
    }
    if (std::string problem = WalkPrinters(*PrinterList); !problem.empty())
        return problem;
    // The answer is dropped because NameTaken and ListFull are as acceptable as Ok; whatever the
    // list then holds is what gets saved.
    static_cast<void>(PrinterList->Add(DataNamed("Fuzz")));  // one the file holds stays as read
    if (const std::string saved = SavePrinters(); !saved.empty())
        return "saving what was read failed: " + saved;
    std::vector<uint8_t> expected;
    if (std::string problem = StoreBytes(*PrinterList, expected); !problem.empty())
        return problem;
    if (drive.Read(kHostFile) != expected)
        return "the saved file differs from the list";
    // The count is noted before LoadPrinters runs again, since PrinterList afterwards stands for
    // what was read back.
    const int saved = PrinterList->Count();
    if (const std::string again = LoadPrinters(); !again.empty())
        return "what was saved loads with a message: " + again;
    if (PrinterList->Count() != saved)
        return "what was saved loads with another count";
    return WalkPrinters(*PrinterList);
}

}  // namespace

std::string ReadPrinterBytes(std::span<const uint8_t> bytes) {
    StartPrinters();
    auto in = StreamOver(bytes);
    std::unique_ptr<TPrinterCollection> list = in->GetAs<TPrinterCollection>();
    if (!list)
        return {};
    if (std::string problem = WalkPrinters(*list); !problem.empty())
        return problem;
    // The walk and the round trip look at the list as it was read, so they come before
    // ChangePrinters alters it.
    if (std::string problem = CheckRoundTrip(*list); !problem.empty())
        return problem;
    return ChangePrinters(*list);
}

std::string LoadPrintersFromDrive(std::span<const uint8_t> bytes) {
    StartPrinters();
    static TScratchDrive drive;
    // The drive is shared by all inputs of the process. Without emptying it, a damaged copy left
    // by an earlier input could satisfy the check for this one.
    drive.Clear();
    dos::InstanceScope scope(drive.Fs());
    const char* outer = getenv("KAVELOR");
    // The value is copied into a string because setenv may invalidate the pointer getenv gave.
    const std::optional<std::string> kept =
        outer ? std::optional<std::string>(outer) : std::nullopt;
    setenv("KAVELOR", kDirectory, 1);
    std::string problem = LoadSaveLoad(drive, bytes);
    // LoadSaveLoad returns its problem instead of ending the run, so the list is dropped and the
    // variable restored after a failure too, and the next input starts from the same state.
    PrinterList.reset();
    if (kept)
        setenv("KAVELOR", kept->c_str(), 1);
    else
        unsetenv("KAVELOR");
    return problem;
}

}  // namespace fuzz
