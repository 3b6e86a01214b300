#pragma once

#include <memory>
#include <string>

#include "catalogue/catalogue.h"

// The run's catalogue as tests reach it: what it holds, by the names the program gives them.
inline TCatalogue& TheCatalogue() {
    return TCatalogue::Instance();
}
inline TDrawingCollection* Drawings() {
    return TCatalogue::Instance().Drawings();
}
inline TStringCollection* Clients() {
    return TCatalogue::Instance().Clients();
}
inline TStringCollection* Products() {
    return TCatalogue::Instance().Products();
}
inline TStringCollection* Salesmen() {
    return TCatalogue::Instance().Salesmen();
}
inline uint16_t LastNumber() {
    return TCatalogue::Instance().LastNumber();
}
inline bool CatalogDirty() {
    return TCatalogue::Instance().Dirty();
}
inline uint16_t ChangeCount() {
    return TCatalogue::Instance().ChangesSinceAutoSave();
}

// Writes what changed, then lets the catalogue go, as the end of a run does; the failure's
// message, or empty.
inline std::string SaveAndClose() {
    std::string failure = TCatalogue::Instance().Save();
    TCatalogue::Instance().Close();
    return failure;
}

// A catalogue of the test's own in place of the run's for the object's lifetime, empty as at
// the start of a run; Renew starts another, as the next run of the program would.
class TTestCatalogue {
  public:
    TTestCatalogue() { Renew(); }
    void Renew() {
        scope_.reset();
        catalogue_ = std::make_unique<TCatalogue>();
        scope_ = std::make_unique<TCatalogueScope>(*catalogue_);
    }

  private:
    std::unique_ptr<TCatalogue> catalogue_;
    std::unique_ptr<TCatalogueScope> scope_;  // goes before the catalogue it put in place
};
