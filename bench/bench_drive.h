#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/file_system.h"
#include "platform/dos/host_io.h"
#include "support/catalogue_access.h"

// What every benchmark stands on: a temporary directory as drive C: (the current directory),
// catalogue images of realistic records, the plain file I/O the catalogue is measured against,
// and the heap in use.

// Host calls that skip the file sync, to show what the program itself costs beside the disk.
class NoSyncHostIo : public dos::HostIo {
  public:
    int Fsync(int) noexcept override { return 0; }
};

// A temporary directory as drive C:, the process-wide file system for its lifetime, and a
// catalogue of its own, reset at both ends.
class TBenchDrive {
  public:
    TBenchDrive();
    ~TBenchDrive();
    TBenchDrive(const TBenchDrive&) = delete;
    TBenchDrive& operator=(const TBenchDrive&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string HostPath(std::string_view name) const { return (root_ / name).string(); }
    void WriteHostFile(std::string_view name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> ReadHostFile(std::string_view name) const;
    // Without the file sync (true) or with the real host calls.
    void SkipSync(bool skip) noexcept;

  private:
    std::filesystem::path root_;
    NoSyncHostIo noSync_;
    std::unique_ptr<dos::FileSystem> fs_;
    std::unique_ptr<dos::InstanceScope> scope_;
    TTestCatalogue catalogue_;
};

// The catalogue file of count records, as the program stores it, built here byte by byte.
struct TCatalogueImage {
    std::vector<uint8_t> Bytes;
    size_t TextBytes = 0;  // the characters of the six texts of every record
};
// Full records fill their fields much as a drawing office would (about 120 bytes each); short
// ones have terse names and directories and mostly no comment (about 84 bytes: 16,000 of them
// make a file of about 1.3 MB).
enum class TRecordSize { Full, Short };
TCatalogueImage MakeCatalogueImage(int count, TRecordSize size = TRecordSize::Full);

// Drops the catalogue, the name lists and the settings.
void ResetCatalogue();

// Plain buffered stdio: reads the whole file in 1024-byte pieces; gives a sum of its bytes.
uint64_t ReadPlain(const std::string& hostPath);
// The same with read(2) and a 1024-byte buffer, the calls the object stream makes.
uint64_t ReadRaw1024(const std::string& hostPath);
// Plain buffered stdio written the way the program's files are written safely: a new file
// beside the old, fwrite of each piece, fflush, fsync (unless sync is false), fclose, rename over
// the old file and fsync of the directory. False when a step failed.
bool WritePlainSafely(const std::string& hostPath, const std::vector<std::string_view>& pieces,
                      bool sync);
// The bytes in 1024-byte pieces.
std::vector<std::string_view> Pieces(const std::vector<uint8_t>& bytes, size_t size);
// The bytes as lines, each with its line end.
std::vector<std::string_view> Lines(const std::vector<uint8_t>& bytes);

// Bytes the heap has handed out and not taken back (small and mapped blocks, malloc's own
// headers included).
size_t HeapInUse();

// Calls to operator new and the bytes they asked for since the start.
struct TAllocationCount {
    uint64_t Calls = 0;
    uint64_t Bytes = 0;
};
TAllocationCount AllocationsSoFar() noexcept;
