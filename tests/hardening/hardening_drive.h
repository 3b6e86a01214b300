#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "platform/dos/faulty_io.h"
#include "platform/dos/file_system.h"
#include "platform/tv/objstream.h"

// A temporary directory as drive C: and the current directory, reached through host calls that
// fail on demand; the catalogue's state starts afresh.
class HardeningDrive : public ::testing::Test {
  protected:
    HardeningDrive() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-hard-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        dos::DriveMap drives;
        drives['C' - 'A'] = root_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C', &io_);
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
        ResetProgram();
    }
    ~HardeningDrive() override {
        ResetProgram();
        scope_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Drops the catalogue, the name lists and the settings without writing anything.
    static void ResetProgram() {
        CatalogDirty = false;
        SaveCatalogue(true);
        Settings.reset();
        InitCatalogUnit();
    }

    void ClearDrive() const {
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            std::filesystem::remove_all(entry.path());
    }
    void Lay(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::optional<std::vector<uint8_t>> Read(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::filesystem::path root_;
    FaultyIo io_;
    std::unique_ptr<dos::FileSystem> fs_;
    std::unique_ptr<dos::InstanceScope> scope_;
};

// What Put writes for an object.
inline std::vector<uint8_t> StoredBytes(const TStreamable* object) {
    auto device = std::make_unique<TMemoryDevice>();
    const TMemoryDevice* memory = device.get();  // lifetime: owned by the stream below
    TBufStream stream(std::move(device));
    stream.Put(object);
    EXPECT_EQ(stream.Close(), stOk);
    return memory->Bytes();
}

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
