#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/file_system.h"

// A fresh temporary directory as drive C:, the current drive, put in place of the process-wide
// file system for the object's lifetime and removed with it. Test fixtures inherit it.
class TTempDrive {
  public:
    TTempDrive() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        dos::DriveMap drives;
        drives['C' - 'A'] = root_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C');
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
    }
    ~TTempDrive() {
        scope_.reset();
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TTempDrive(const TTempDrive&) = delete;
    TTempDrive& operator=(const TTempDrive&) = delete;

    std::filesystem::path HostPath(const std::string& name) const { return root_ / name; }
    void WriteHostFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(HostPath(name).parent_path());
        std::ofstream(HostPath(name), std::ios::binary) << bytes;
    }
    void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> ReadHostFile(const std::string& name) const {
        std::ifstream in(HostPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool HostFileExists(const std::string& name) const {
        return std::filesystem::exists(HostPath(name));
    }

  protected:
    std::filesystem::path root_;
    std::unique_ptr<dos::FileSystem> fs_;

  private:
    std::unique_ptr<dos::InstanceScope> scope_;
};
