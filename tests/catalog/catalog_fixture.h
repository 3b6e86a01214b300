#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "platform/dos/failing_host_io.h"
#include "platform/dos/file_system.h"
#include "support/file_bytes.h"

// A temporary directory that is drive C: and the current directory, with the catalogue's state
// reset before each test.
class CatalogTest : public ::testing::Test {
  protected:
    CatalogTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-cat-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        dos::DriveMap drives;
        drives['C' - 'A'] = root_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C', &io_);
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
        InitCatalogUnit();
        Drawings.reset();
        Settings.reset();
    }
    ~CatalogTest() override {
        SaveCatalogueQuietly();
        scope_.reset();
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    static void SaveCatalogueQuietly() {
        CatalogDirty = false;
        SaveCatalogue(true);
    }

    std::filesystem::path HostPath(const std::string& name) const { return root_ / name; }

    void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(HostPath(name).parent_path());
        std::ofstream out(HostPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void WriteHostFile(const std::string& name, const std::string& text) const {
        WriteHostFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<uint8_t> ReadHostFile(const std::string& name) const {
        std::ifstream in(HostPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool HostFileExists(const std::string& name) const {
        return std::filesystem::exists(HostPath(name));
    }

    std::filesystem::path root_;
    FailingHostIo io_;
    std::unique_ptr<dos::FileSystem> fs_;
    std::unique_ptr<dos::InstanceScope> scope_;
};
