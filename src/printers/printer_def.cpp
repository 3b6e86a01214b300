/*
 * Keeps printer definitions in a list ordered by name and moves them between streams, dialog
 * records and memory. A TPrinterDef converts itself to and from a TPrinterData and a stream.
 * TPrinterCollection looks names up by that order, so Add and Update check for a taken name first
 * and then put the item at its sorted place, while Load restores the order of what it read.
 */
#include "printers/printer_def.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/tv/collection_stream.h"

TPrinterDef::TPrinterDef(const TPrinterData& data) {
    SetData(data);
}

std::unique_ptr<TStreamable> TPrinterDef::Load(TStream& s) {
    // The fields must be read in the order in which Store writes them, as the stream holds no
    // field names.
    auto def = std::make_unique<TPrinterDef>(LoadKey{});
    def->name_ = s.ReadStr();
    def->normal_ = s.ReadStr();
    def->compressed_ = s.ReadStr();
    def->eject_ = s.ReadStr();
    def->linesPerPage_ = s.ReadI16();
    return def;
}

void TPrinterDef::Store(TStream& s) const {
    s.WriteStr(name_);
    s.WriteStr(normal_);
    s.WriteStr(compressed_);
    s.WriteStr(eject_);
    s.WriteI16(linesPerPage_);
}

void TPrinterDef::GetData(TPrinterData& data) const {
    data.Name.Assign(name_);
    data.Normal.Assign(normal_);
    data.Compressed.Assign(compressed_);
    data.Eject.Assign(eject_);
    data.LinesPerPage.Set(linesPerPage_);
}

void TPrinterDef::SetData(const TPrinterData& data) {
    name_ = data.Name.Str();
    normal_ = data.Normal.Str();
    compressed_ = data.Compressed.Str();
    eject_ = data.Eject.Str();
    // A value beyond 16 bits wraps: 40000 is kept as -25536, and GetData gives back that negative
    // number.
    linesPerPage_ = static_cast<int16_t>(data.LinesPerPage.Get());
}

std::string PrinterEditMessage(PrinterEditResult result, std::string_view name) {
    switch (result) {
        case PrinterEditResult::Ok:
            return {};
        case PrinterEditResult::NameTaken:
            return "A printer named \"" + std::string(name) + "\" is already defined.";
        case PrinterEditResult::ListFull:
            return "No more printers can be defined.";
        case PrinterEditResult::NotInList:
            return "That printer is no longer defined.";
    }
    return {};
}

int TPrinterCollection::Compare(const std::string_view& a, const std::string_view& b) const {
    return CompareBytes(a, b);
}

std::string TPrinterCollection::ItemText(int index) const {
    const TPrinterDef* def = At(index);
    return def ? def->Name() : std::string();
}

PrinterEditResult TPrinterCollection::Add(const TPrinterData& data) {
    // Checked first so that a taken name is told apart from a failed insertion, which is reported
    // as a full list.
    if (FindByName(data.Name.Str()))
        return PrinterEditResult::NameTaken;
    return Insert(std::make_unique<TPrinterDef>(data)) == CollectionResult::Ok
               ? PrinterEditResult::Ok
               : PrinterEditResult::ListFull;
}

PrinterEditResult TPrinterCollection::Update(TPrinterDef& def, const TPrinterData& data) {
    const int index = IndexOf(&def);
    if (index < 0)
        return PrinterEditResult::NotInList;
    if (NameTakenByOther(data.Name.Str(), &def))
        return PrinterEditResult::NameTaken;
    // The definition leaves the list before its name changes, because a new name in the old place
    // would break the order Search depends on. The same object goes back in, so pointers to it
    // stay valid.
    std::unique_ptr<TPrinterDef> owned = AtDelete(index);
    owned->SetData(data);
    int place = 0;
    // The result can be ignored: the name is known to be free, and only the insertion place is
    // wanted.
    Search(owned->Name(), place);
    // Taking the item out made room, so putting it back cannot fail.
    AtInsert(place, std::move(owned));
    return PrinterEditResult::Ok;
}

TPrinterDef* TPrinterCollection::FindByName(std::string_view name) const {
    int index = 0;
    return Search(name, index) ? At(index) : nullptr;
}

bool TPrinterCollection::NameTakenByOther(std::string_view name, const TPrinterDef* self) const {
    int index = 0;
    if (!Search(name, index))
        return false;
    // The match found may be self, so the run of equal names is followed further: a loaded list
    // can hold two definitions of one name.
    for (; index < Count() && Compare(At(index)->Name(), name) == 0; ++index)
        if (At(index) != self)
            return true;
    return false;
}

void TPrinterCollection::Reorder() {
    bool ordered = true;
    // Equal neighbours count as ordered, so a list with repeated names is not rebuilt for that
    // alone.
    for (int i = 1; i < Count() && ordered; ++i)
        ordered = Compare(At(i - 1)->Name(), At(i)->Name()) <= 0;
    if (ordered)
        return;
    std::vector<std::unique_ptr<TPrinterDef>> items;
    while (Count() > 0)
        items.push_back(AtDelete(0));
    std::stable_sort(items.begin(), items.end(), [this](const auto& a, const auto& b) {
        return Compare(a->Name(), b->Name()) < 0;
    });
    // The items are already sorted, so appending each one keeps the order.
    for (auto& item : items)
        AtInsert(Count(), std::move(item));
}

std::unique_ptr<TStreamable> TPrinterCollection::Load(TStream& s) {
    auto list = std::make_unique<TPrinterCollection>(20, 20);
    LoadSortedCollectionItems(s, *list);
    // Must happen before the list is handed out, since the lookups by name rely on the order.
    list->Reorder();
    list->SetDuplicates(false);
    return list;
}

void TPrinterCollection::Store(TStream& s) const {
    StoreSortedCollection(s, *this);
}
