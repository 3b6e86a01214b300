#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/dos/error.h"
#include "platform/dos/file_system.h"

// What tells whether a file is still the one that was read: which file it is, its size and its
// times to the nanosecond. Where the disk keeps whole seconds only (SMB, FAT), a change within
// the same second would not show in the times, so the content's checksum is taken as well.

namespace dos {

struct FileIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool HasChecksum = false;
    uint64_t Checksum = 0;
};

// The identity of the file a DOS path names now; a missing file answers None with Exists false.
[[nodiscard]] Error IdentifyFile(std::string_view dosPath, FileIdentity& identity,
                                 FileSystem& fs = FileSystem::Instance());

// Whether now is the same file, unchanged, as seen was.
bool SameFile(const FileIdentity& seen, const FileIdentity& now) noexcept;

}  // namespace dos
