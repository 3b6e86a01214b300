#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/file_system.h"
#include "support/temp_dir.h"

// A fresh temporary directory as drive C:, the current drive, put in place of the process-wide
// file system for the object's lifetime and removed with it; its host calls go through io when
// one is given. Test fixtures inherit it.
class TTempDrive {
  public:
    explicit TTempDrive(dos::HostIo* io = nullptr, const std::string& tag = "vesk-test")
        : dir_(tag), root_(dir_.Path()) {
        dos::DriveMap drives;
        drives['C' - 'A'] = root_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C', io);
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
    }
    ~TTempDrive() { scope_.reset(); }
    TTempDrive(const TTempDrive&) = delete;
    TTempDrive& operator=(const TTempDrive&) = delete;

    std::filesystem::path HostPath(const std::string& name) const { return root_ / name; }
    // Answers the file's host path.
    std::string WriteHostFile(const std::string& name, const std::string& bytes) const {
        return dir_.Write(name, bytes);
    }
    std::string WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        return dir_.Write(name, bytes);
    }
    std::vector<uint8_t> ReadHostFile(const std::string& name) const {
        return dir_.ReadBytes(name).value_or(std::vector<uint8_t>{});
    }
    std::string HostText(const std::string& name) const { return dir_.Read(name).value_or(""); }
    bool HostFileExists(const std::string& name) const { return dir_.Exists(name); }

  protected:
    TTempDir dir_;
    const std::filesystem::path root_;
    std::unique_ptr<dos::FileSystem> fs_;

  private:
    std::unique_ptr<dos::InstanceScope> scope_;
};
