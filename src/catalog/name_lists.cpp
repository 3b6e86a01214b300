#include "catalog/name_lists.h"

#include <algorithm>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/drawing.h"

namespace {

TNameListsBuilder* watching = nullptr;

}  // namespace

void TNameGatherer::FillList(TStringCollection& list) {
    std::sort(names_.begin(), names_.end(),
              [](std::string_view a, std::string_view b) { return CompareBytes(a, b) < 0; });
    for (const std::string_view name : names_)
        list.Insert(std::string(name));
}

void TNameListsBuilder::Add(const TDrawing& drawing) {
    salesmen_.Add(drawing.Salesman());
    clients_.Add(drawing.Client());
    products_.Add(drawing.Product());
    highest_ = std::max(highest_, drawing.Number);
    ++records_;
}

void TNameListsBuilder::Publish() {
    Products = std::make_unique<TStringCollection>(100, 100);
    Clients = std::make_unique<TStringCollection>(100, 100);
    Salesmen = std::make_unique<TStringCollection>(100, 100);
    salesmen_.FillList(*Salesmen);
    clients_.FillList(*Clients);
    products_.FillList(*Products);
    LastNumber = std::max(LastNumber, highest_);
}

TLoadedRecordsWatch::TLoadedRecordsWatch(TNameListsBuilder& builder) noexcept : outer_(watching) {
    watching = &builder;
}

TLoadedRecordsWatch::~TLoadedRecordsWatch() {
    watching = outer_;
}

void NoteLoadedRecord(const TDrawing& drawing) {
    if (watching != nullptr)
        watching->Add(drawing);
}
