#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/faulty_io.h"
#include "platform/dos/file_system.h"
#include "platform/tv/objstream.h"
#include "settings_store/settings_file.h"
#include "support/catalogue_start.h"
#include "support/stored_bytes.h"
#include "support/temp_drive.h"

// A temporary directory as drive C: and the current directory, reached through host calls that
// fail on demand; the catalogue's state starts afresh.
// The faulty host calls come first: the drive is made with them.
struct TFaultyHost {
    FaultyIo io_;
};

class HardeningDrive : public ::testing::Test,
                       protected TFaultyHost,
                       protected TTempDrive,
                       protected TTestCatalogue {
  protected:
    HardeningDrive() : TTempDrive(&io_, "vesk-hard") { ResetProgram(); }
    ~HardeningDrive() override { ResetProgram(); }

    // Drops the catalogue, the name lists and the settings without writing anything.
    void ResetProgram() {
        TheCatalogue().ForgetChanges();
        SaveAndClose();
        Settings.reset();
        Renew();
        InitSettingsStore();
    }

    void ClearDrive() const {
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            std::filesystem::remove_all(entry.path());
    }
    void Lay(const std::string& name, const std::vector<uint8_t>& bytes) const {
        dir_.Write(name, bytes);
    }
    std::optional<std::vector<uint8_t>> Read(const std::string& name) const {
        return dir_.ReadBytes(name);
    }
    std::set<std::string> Names() const { return dir_.Names(); }
};

// How a file's contents differ from those wanted, for a failure message; empty when alike.
inline std::string Difference(const std::optional<std::vector<uint8_t>>& got,
                              const std::optional<std::vector<uint8_t>>& want) {
    if (!got || !want)
        return got == want ? "" : got ? "the file exists" : "the file is missing";
    const auto [g, w] = std::mismatch(got->begin(), got->end(), want->begin(), want->end());
    if (g == got->end() && w == want->end())
        return {};
    return std::to_string(got->size()) + " bytes where " + std::to_string(want->size()) +
           " are wanted, differing from offset " + std::to_string(g - got->begin());
}
