/*
 * Backs a DOS drive C: with a temporary host directory, so that code working with DOS paths finds
 * real files there. The constructor makes the directory and builds the DOS file system over it;
 * the destructor removes the whole tree. Write, Read and Exists go straight to the host and share
 * only root_ with that file system.
 */
#include "scratch_drive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// A file system in memory where there is one: every save syncs its file and directory, which
// on a disk costs most of a run's time.
std::filesystem::path ScratchParent() {
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

TScratchDrive::TScratchDrive() {
    std::string pattern = (ScratchParent() / "vesk-fuzz-XXXXXX").string();
    // mkdtemp fills in the six X in the buffer itself, so pattern has to be a mutable string.
    root_ = mkdtemp(pattern.data());
    dos::DriveMap drives;
    drives['C' - 'A'] = root_.string();
    fs_ = std::make_unique<dos::FileSystem>(drives, 'C');
}

TScratchDrive::~TScratchDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void TScratchDrive::Clear() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

void TScratchDrive::Write(const std::string& name, std::span<const uint8_t> bytes,
                          std::time_t stamp) {
    const std::filesystem::path path = root_ / name;
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Set after the block above has closed the stream, since a later flush would move the time
    // again.
    if (stamp != 0) {
        const timespec times[2] = {{stamp, 0}, {stamp, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

// A file that cannot be opened gives an empty vector, just as an empty file does; Exists tells
// them apart.
std::vector<uint8_t> TScratchDrive::Read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TScratchDrive::Exists(const std::string& name) const {
    return std::filesystem::exists(root_ / name);
}

}  // namespace fuzz
