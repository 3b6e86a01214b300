/*
 * Keeps the catalogue's state in memory and passes events on to a listener, if one is set. A
 * caller announces a change with NoteChange before touching the drawings and tells the listener
 * afterwards. The name lists and the highest number are derived from the drawings: rebuilt in one
 * pass, or extended by AddNames and NextNumber as records come in.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <bitset>

#include "catalogue/name_lists.h"

namespace {

TCatalogue* g_instance = nullptr;  // lifetime: a TCatalogueScope's catalogue, or none

// Puts a name into a list unless it stands for "none" or the list holds it already.
void AddName(TStringCollection* list, std::string_view name) {
    if (list == nullptr || name.empty() || name == NoneText)
        return;
    int index = 0;
    // A failed search leaves in index the place where the name belongs, so the list stays sorted.
    if (!list->Search(std::string(name), index))
        list->AtInsert(index, std::string(name));
}

}  // namespace

TCatalogue::TCatalogue() {
    RegisterCatalogueTypes();
}

TCatalogue::~TCatalogue() = default;

TCatalogue& TCatalogue::Instance() {
    if (g_instance != nullptr)
        return *g_instance;
    static TCatalogue catalogue;
    return catalogue;
}

void TCatalogue::NoteChange() {
    // Only the first change takes the base: taking it again later would replace the state as read
    // with one already changed.
    if (!sharing_.Base.Taken())
        sharing_.Base.Take(drawings_.get());
    dirty_ = true;
}

uint16_t TCatalogue::NextNumber() {
    if (lastNumber_ < UINT16_MAX)
        return ++lastNumber_;
    // lastNumber_ stays at 65535, so each later call searches again: with 1, 2 and 4 held, it
    // answers 3. Records not yet in drawings_ are not seen, so insert them first.
    std::bitset<65536> used;
    if (drawings_)
        drawings_->ForEach([&](const TDrawing& d) { used.set(d.Number); });
    for (uint32_t number = 1; number <= UINT16_MAX; ++number) {
        if (!used.test(number))
            return static_cast<uint16_t>(number);
    }
    return 0;
}

void TCatalogue::AddNames(const TDrawing& drawing) {
    AddName(salesmen_.get(), drawing.Salesman());
    AddName(clients_.get(), drawing.Client());
    AddName(products_.get(), drawing.Product());
}

void TCatalogue::BuildNameLists() {
    TNameListsBuilder names;
    if (drawings_)
        drawings_->ForEach([&](const TDrawing& d) { names.Add(d); });
    TakeNameLists(names);
}

void TCatalogue::TakeNameLists(const TNameListsBuilder& names) {
    products_ = names.Products.List();
    clients_ = names.Clients.List();
    salesmen_ = names.Salesmen.List();
    // Taking the larger keeps the numbering from falling back when the highest record has been
    // deleted.
    lastNumber_ = std::max(lastNumber_, names.Highest);
}

// A threshold lowered below the count so far (in the configuration dialog) saves at the next
// change rather than after the counter has gone all the way round.
bool TCatalogue::CountTowardsAutoSave(uint16_t every, bool batch) noexcept {
    ++changeCount_;
    // With every at 3, the third change answers true and the count restarts; at 0 even a batch is
    // not due.
    if (every == 0 || (!batch && changeCount_ < every))
        return false;
    changeCount_ = 0;
    return true;
}

void TCatalogue::TellChanged() {
    if (listener_ != nullptr)
        listener_->Changed();
}

void TCatalogue::TellCountChanged() {
    if (listener_ != nullptr)
        listener_->CountChanged();
}

void TCatalogue::TellWorkStep() {
    if (listener_ != nullptr)
        listener_->WorkStep();
}

void TCatalogue::Close() {
    drawings_.reset();
    products_.reset();
    clients_.reset();
    salesmen_.reset();
    sharing_.Lock.reset();
}

void TCatalogue::SetDrawings(std::unique_ptr<TDrawingCollection> drawings, bool lists) {
    drawings_ = std::move(drawings);
    if (!lists)
        return;
    clients_ = std::make_unique<TStringCollection>(100, 100);
    products_ = std::make_unique<TStringCollection>(100, 100);
    salesmen_ = std::make_unique<TStringCollection>(100, 100);
}

TCatalogueScope::TCatalogueScope(TCatalogue& catalogue) noexcept : previous_(g_instance) {
    // Scopes may nest, but must end in reverse order for previous_ to be right.
    g_instance = &catalogue;
}

TCatalogueScope::~TCatalogueScope() {
    g_instance = previous_;
}

void RegisterCatalogueTypes() {
    RegisterType({DrawingStreamType, &TDrawing::Load});
    RegisterType({DrawingCollectionStreamType, &TDrawingCollection::Load});
    RegisterType({StringCollectionType, &TStringCollection::Load});
}
