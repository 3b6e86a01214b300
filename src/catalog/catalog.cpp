/*
 * Holds the catalogue state shared by the whole program, and passes commands on to whichever
 * notifier function is set.
 */
#include "catalog/catalog.h"

#include "catalog/catalog_share.h"

std::unique_ptr<TDrawingCollection> Drawings;
std::unique_ptr<TStringCollection> Clients;
std::unique_ptr<TStringCollection> Products;
std::unique_ptr<TStringCollection> Salesmen;
uint16_t LastNumber = 0;
bool CatalogDirty = false;

void NoteCatalogueChange() {
    // Comes while Drawings is still unaltered, because the fingerprints for a later merge may be
    // taken from it here.
    catalogue_sharing::NoteFirstChange();
    CatalogDirty = true;
}

namespace {
TApplicationNotifier notifier = nullptr;
}  // namespace

void SetApplicationNotifier(TApplicationNotifier value) noexcept {
    notifier = value;
}

void NotifyApplication(uint16_t command) {
    if (notifier != nullptr)
        notifier(command);
}
