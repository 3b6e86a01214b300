#pragma once

#include <string>

#include "settings_store/settings_file.h"
#include "support/catalogue_access.h"

// Reads the catalogue and then the settings, as the program does at start: what the user is
// told of both.
inline TLoadReport LoadAtStart() {
    TLoadReport report = TCatalogue::Instance().Load();
    for (std::string& message : ReadSettings())
        report.Messages.push_back(std::move(message));
    return report;
}
