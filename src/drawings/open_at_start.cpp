/*
 * Opens the catalogue before reading the settings, because whether settings may be written depends
 * on the catalogue having opened read-only.
 */
#include "drawings/open_at_start.h"

#include <string>

#include "settings_store/settings_file.h"

TLoadReport OpenCatalogueAndSettings(const TOpenQuestions& ask) {
    TCatalogue& catalogue = TCatalogue::Instance();
    TLoadReport report = catalogue.Open(ask);
    KeepSettingsUnwritten(catalogue.ReadOnly());
    for (std::string& message : ReadSettings())
        report.Messages.push_back(std::move(message));
    return report;
}
