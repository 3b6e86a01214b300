#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/file_system.h"

namespace fuzz {

// A temporary host directory as drive C:, starting in its root; removed with the object.
class TScratchDrive {
  public:
    TScratchDrive();
    ~TScratchDrive();
    TScratchDrive(const TScratchDrive&) = delete;
    TScratchDrive& operator=(const TScratchDrive&) = delete;

    // Empties the directory.
    void Clear();
    // A host file below the root; a non-zero stamp becomes its modification time.
    void Write(const std::string& name, std::span<const uint8_t> bytes, std::time_t stamp = 0);
    std::vector<uint8_t> Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

    dos::FileSystem& Fs() noexcept { return *fs_; }

  private:
    std::filesystem::path root_;
    std::unique_ptr<dos::FileSystem> fs_;
};

}  // namespace fuzz
