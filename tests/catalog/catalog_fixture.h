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
#include "platform/dos/file_system.h"
#include "platform/dos/host_io.h"

// Host calls that fail on demand, as a read-only file or a full disk would make them fail; the
// tests run as root in CI, where permission bits bind nobody.
class FailingHostIo : public dos::HostIo {
  public:
    std::string ReadOnlyName;  // a file with this name may not be written
    bool DiskFull = false;     // every write fails

    int Open(const char* path, int flags, mode_t mode) noexcept override {
        if ((flags & O_ACCMODE) != O_RDONLY && IsReadOnly(path))
            return Fail(EACCES);
        return HostIo::Open(path, flags, mode);
    }
    int Access(const char* path, int mode) noexcept override {
        if ((mode & W_OK) && IsReadOnly(path))
            return Fail(EACCES);
        return HostIo::Access(path, mode);
    }
    ssize_t Write(int fd, const void* buffer, size_t size) noexcept override {
        if (DiskFull)
            return Fail(ENOSPC);
        return HostIo::Write(fd, buffer, size);
    }

  private:
    static int Fail(int error) noexcept {
        errno = error;
        return -1;
    }
    bool IsReadOnly(const char* path) const noexcept {
        const std::string p(path);
        return !ReadOnlyName.empty() && p.size() >= ReadOnlyName.size() &&
               p.compare(p.size() - ReadOnlyName.size(), ReadOnlyName.size(), ReadOnlyName) == 0;
    }
};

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

// Little-endian byte building for expected file contents.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return U16(u & 0xFFFF).U16(u >> 16);
    }
    Bytes& Str(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Date(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));
        for (size_t i = 0; i < 8; ++i)
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
};
