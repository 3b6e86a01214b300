#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/error.h"
#include "platform/dos/host_io.h"

// Drives, directories and directory searches over the host file system.
//
// A drive letter maps to a host directory. DOS paths (CP437, backslashes or slashes, an optional
// drive letter in either case, "." and "..") are resolved component by component: the exact name
// first, then without regard to letter case; a path never climbs above its drive's root. Names
// come back as the host spells them.

namespace dos {

// Attribute bits of a directory entry and of a search mask.
enum Attribute : uint8_t {
    kReadOnly = 0x01,  // no write permission
    kHidden = 0x02,    // a name with a leading dot
    kSystem = 0x04,    // a device, pipe or socket
    kVolumeId = 0x08,
    kDirectory = 0x10,
    kArchive = 0x20,  // every plain file
    kAnyFile = 0x3F,
};

struct DirEntry {
    std::string name;   // CP437, as the host spells it
    uint8_t attr = 0;   // Attribute bits
    uint32_t time = 0;  // packed local modification time (see clock.h)
    int32_t size = 0;   // bytes; larger files show 2^31-1
};

// One directory search: FindFirst fills it with the first match, FindNext with the next.
struct SearchRec : DirEntry {
    std::vector<DirEntry> pending;  // matches not yet handed out, in order
    size_t next = 0;
};

// The host directory of each drive A: to Z:, empty when the drive is not mapped.
using DriveMap = std::array<std::string, 26>;

// What the process was started with: VESK_DRIVES, HOME and the working directory.
struct HostSetup {
    std::optional<std::string> drives;
    std::optional<std::string> home;
    std::string workingDir;
};

class FileSystem {
  public:
    // An explicit map, starting in the root of startDrive (tests, tools).
    explicit FileSystem(DriveMap drives, char startDrive = 'C', HostIo* io = nullptr);

    // The map from VESK_DRIVES (default C: = $HOME, Z: = /), starting in the working directory
    // as seen through the drive with the longest matching root. A working directory that no
    // drive shows gets a drive of its own: the first free letter from C: to Z:, then B:, A:.
    static FileSystem FromHost(const HostSetup& setup, HostIo* io = nullptr);
    static HostSetup ReadHostSetup();
    // Parses "C=/srv/cad;D=/mnt/old" (letters in either case, "C:=" allowed); entries it cannot
    // use are skipped with a warning.
    static DriveMap ParseDriveMap(std::string_view text, std::vector<std::string>& warnings);

    // The process-wide instance: FromHost(ReadHostSetup()) on first use, unless a scope below
    // has put another in its place.
    static FileSystem& Instance();

    // Problems met while building the drive map, as texts for the user (CP437).
    const std::vector<std::string>& Warnings() const noexcept { return warnings_; }
    const std::string& DriveRoot(char drive) const noexcept;
    bool IsDrive(char drive) const noexcept;

    char CurrentDrive() const noexcept { return current_; }
    [[nodiscard]] Error SetCurrentDrive(char drive) noexcept;
    // "C:\WORK", or "C:\" at a root; drive 0 is the current drive.
    [[nodiscard]] Error GetDir(char drive, std::string& dir) const;
    std::string CurrentDir() const;
    // Changes a drive's directory; a drive letter in the path also makes that drive current.
    [[nodiscard]] Error ChDir(std::string_view path);

    // The host path of a DOS path whose last component may not exist yet.
    [[nodiscard]] Error ToHostPath(std::string_view dosPath, std::string& hostPath);
    // The DOS path of a host path through the drive with the longest matching root.
    [[nodiscard]] Error ToDosPath(std::string_view hostPath, std::string& dosPath) const;

    // The entry a DOS path names (the root answers with an empty name and kDirectory).
    [[nodiscard]] Error Stat(std::string_view dosPath, DirEntry& entry);

    // Searches "dir\mask" (or "mask" in the current directory). Plain files always match; hidden,
    // system and directory entries only when attrMask holds their bits. "." and ".." come first
    // in a directory below a root. Answers NoMoreFiles when nothing (more) matches.
    [[nodiscard]] Error FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec);
    [[nodiscard]] Error FindNext(SearchRec& rec) const;

    // How often a whole directory was read to look a name up without regard to case; a name
    // the host spells exactly as asked never needs it, nor does a directory read before.
    size_t DirectoryReads() const noexcept { return directoryReads_; }

    HostIo& Io() const noexcept { return *io_; }
    // Lifetime: io must outlive this file system (or the next SetIo).
    void SetIo(HostIo* io) noexcept;

    // How much of a path must exist when it is resolved.
    enum class Want { Directory, Existing, Parent };
    struct Resolved {
        char drive = 0;
        std::vector<std::string> parts;  // CP437, as the host spells them where they exist
        std::string host;                // host path
        bool exists = false;
        struct stat st {};
    };
    [[nodiscard]] Error Resolve(std::string_view dosPath, Want want, Resolved& out);

  private:
    struct DirIndex {
        std::unordered_map<std::string, std::string> byFolded;  // folded CP437 -> host name
        timespec dirMtime{};
        timespec builtAt{};
    };
    [[nodiscard]] Error LookUp(const std::string& hostDir, std::string_view name,
                               std::string& hostName, std::string& dosName, struct stat& st);
    const std::string* FindFolded(const std::string& hostDir, std::string_view name);
    DirIndex& IndexOf(const std::string& hostDir, bool rebuild);
    std::string DosPathOf(char drive, const std::vector<std::string>& parts) const;
    std::string HostPathOf(char drive, const std::vector<std::string>& parts) const;

    DriveMap roots_;
    std::array<std::vector<std::string>, 26> dirs_;  // current directory of each drive
    char current_ = 'C';
    HostIo* io_;  // lifetime: outlives this file system (SystemHostIo by default)
    std::vector<std::string> warnings_;
    std::unordered_map<std::string, DirIndex> indexes_;
    size_t indexedNames_ = 0;
    size_t directoryReads_ = 0;
};

// Puts fs in place of the process-wide instance for its lifetime (tests of the layers above).
class InstanceScope {
  public:
    explicit InstanceScope(FileSystem& fs) noexcept;
    ~InstanceScope();
    InstanceScope(const InstanceScope&) = delete;
    InstanceScope& operator=(const InstanceScope&) = delete;

  private:
    FileSystem* previous_;  // lifetime: the instance before this scope, restored at its end
};

// An environment variable in CP437; empty when it is not set or CP437 cannot hold it.
std::string GetEnv(std::string_view name);

}  // namespace dos
