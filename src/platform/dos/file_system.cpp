/*
 * Walks DOS paths from a drive's root one component at a time and turns them into host paths,
 * directory entries and search results. Resolve is the hub: ChDir, ToHostPath, Stat and FindFirst
 * go through it, and it asks LookUp for each component, which turns to a cached index of
 * case-folded names only after the exact spelling has missed. Between calls a path is a list of
 * CP437 parts without separators, which DosPathOf and HostPathOf join into text. FromHost settles
 * the drive map first and the starting directory after it, since the second is found through the
 * first. Look-ups change the index cache without a mutex, so one object serves one thread at a
 * time.
 */
#include "platform/dos/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos/clock.h"
#include "platform/dos/host_path.h"
#include "platform/dos/names.h"
#include "text/cp437.h"

namespace dos {
namespace {

// Enough for a catalogue spread over many directories, looked up in name order, not by folder.
constexpr size_t kMaxIndexes = 1024;
// Reaching either limit empties the whole cache. It is checked only before a new directory is
// added, so one very large directory can carry the total past this number.
constexpr size_t kMaxIndexedNames = 200'000;

// Both 'c' and 'C' give 2, anything but a letter gives -1. A caller that uses the result as an
// array index must have ruled out -1 first, as IsDrive does.
int DriveIndex(char drive) noexcept {
    const char upper = FoldCase(drive);
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

// The inverse of DriveIndex for 0 to 25: 2 gives 'C'.
char DriveLetter(int index) noexcept {
    return static_cast<char>('A' + index);
}

bool IsSeparator(char c) noexcept {
    return c == '\\' || c == '/';
}

// The character before the colon must be a letter, so "1:X" is no drive and stays part of the
// name.
bool HasDrive(std::string_view path) noexcept {
    return path.size() >= 2 && path[1] == ':' && DriveIndex(path[0]) >= 0;
}

bool HasWildcards(std::string_view mask) noexcept {
    return mask.find_first_of("*?") != std::string_view::npos;
}

// Empty parts are dropped, so "\A\\B\" gives A and B. The parts are views into path, whose text
// must outlive them. A caller with a single separator passes it twice.
std::vector<std::string_view> SplitComponents(std::string_view path, char separator1,
                                              char separator2) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the last character, so that the end of the text closes the last part just
    // as a separator would.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == separator1 || path[i] == separator2) {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// "." goes, ".." takes the last part off but never climbs above the root.
void Append(std::vector<std::string>& parts, std::string_view component) {
    if (component == ".")
        return;
    if (component == "..") {
        if (!parts.empty())
            parts.pop_back();
        return;
    }
    parts.emplace_back(component);
}

// An absolute host path with ".", ".." and doubled slashes taken out; empty when not absolute.
std::string NormaliseHostPath(std::string_view path) {
    if (path.empty() || path[0] != '/')
        return {};
    // Works on the text alone: "/a/link/.." becomes "/a", wherever the link leads.
    std::vector<std::string> parts;
    for (const auto part : SplitComponents(path, '/', '/'))
        Append(parts, part);
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    // No part is left for "/" or "/a/..", and both mean the root.
    return out.empty() ? "/" : out;
}

// Follows symbolic links where realpath can; when it fails for whatever reason, the tidied text is
// returned and exists is false. realpath allocates its answer with malloc, hence free as the
// deleter.
std::string RealOrNormalised(std::string_view path, bool& exists) {
    const std::string normal = NormaliseHostPath(path);
    std::unique_ptr<char, decltype(&free)> real(realpath(normal.c_str(), nullptr), &free);
    exists = real != nullptr;
    return real ? std::string(real.get()) : normal;
}

// The parts of host path below root, or none when root does not hold it.
std::optional<std::vector<std::string_view>> PartsBelow(std::string_view root,
                                                        std::string_view path) {
    // The root "/" already ends in the separator that the test below looks for after a root, so it
    // is handled apart: it holds every absolute path.
    if (root != "/") {
        if (path.substr(0, root.size()) != root)
            return std::nullopt;
        // The root must end where a component ends: "/srv/cad" holds "/srv/cad/x" but not
        // "/srv/cadx".
        if (path.size() > root.size() && path[root.size()] != '/')
            return std::nullopt;
        path.remove_prefix(root.size());
    }
    return SplitComponents(path, '/', '/');
}

// The drive with the longest root that holds the host path and can show every name below it;
// -1 when none can. parts: those names, in CP437.
int ShowingDrive(const DriveMap& roots, std::string_view hostPath,
                 std::vector<std::string>& parts) {
    int best = -1;
    for (size_t i = 0; i < roots.size(); ++i) {
        const std::string& root = roots[i];
        // Only a strictly longer root can replace the best so far, so of two drives with the same
        // root the earlier letter wins.
        if (root.empty() || (best >= 0 && root.size() <= roots[static_cast<size_t>(best)].size()))
            continue;
        const auto below = PartsBelow(root, hostPath);
        if (!below)
            continue;
        // Collected apart from parts, so that a drive which fails on a later name leaves the
        // earlier find untouched. With no drive found, parts stays as the caller passed it.
        std::vector<std::string> names;
        bool shown = true;
        for (const auto part : *below) {
            auto name = HostNameToDos(part);
            if (!name) {
                shown = false;
                break;
            }
            names.push_back(std::move(*name));
        }
        if (shown) {
            best = static_cast<int>(i);
            parts = std::move(names);
        }
    }
    return best;
}

// Read once, on first use; a later change of the process's groups is not seen. The first getgroups
// call only asks for the count, and a failure (-1) is taken as no groups.
const std::vector<gid_t>& Groups() {
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> list(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
        const int count = getgroups(static_cast<int>(list.size()), list.data());
        list.resize(static_cast<size_t>(std::max(count, 0)));
        // POSIX leaves open whether getgroups lists the effective group, so it is added; a
        // duplicate does no harm to the search.
        list.push_back(getegid());
        return list;
    }();
    return groups;
}

// From the mode bits, so that a listing costs no call per entry; root may write anything.
bool MayWrite(const struct stat& st) {
    const uid_t uid = geteuid();
    if (uid == 0)
        return true;
    // The first class that fits decides alone, as in the kernel's check: an owner facing mode 0464
    // may not write, even though the group may.
    if (st.st_uid == uid)
        return (st.st_mode & S_IWUSR) != 0;
    const auto& groups = Groups();
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

DirEntry EntryOf(std::string name, const struct stat& st) {
    DirEntry entry;
    uint8_t attr = 0;
    // Exactly one of the directory, archive and system bits is set; read-only and hidden are added
    // to it independently.
    if (S_ISDIR(st.st_mode))
        attr |= kDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= kArchive;
    else
        attr |= kSystem;
    if (!MayWrite(st))
        attr |= kReadOnly;
    // The length test keeps "." from counting as hidden, the comparison does the same for "..".
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attr |= kHidden;
    entry.name = std::move(name);
    entry.attr = attr;
    entry.time = PackHostTime(st.st_mtim.tv_sec);
    entry.size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    return entry;
}

// The classic rule: an entry shows when each of its hidden, system and directory bits is asked.
bool Wanted(uint8_t attr, uint8_t mask) noexcept {
    // A hidden directory has 0x12: the mask 0x10 leaves 0x02 over and rejects it, 0x12 lets it
    // through. Read-only and archive bits never keep an entry out.
    return (attr & (kHidden | kSystem | kDirectory) & ~mask) == 0;
}

// unique_ptr does not call its deleter for null, so a failed opendir needs no care here.
struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool Before(const timespec& a, const timespec& b) noexcept {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

FileSystem* g_instance = nullptr;  // lifetime: an InstanceScope's file system, or none

}  // namespace

// The roots are taken as they stand. PartsBelow compares text, so they must be absolute and,
// except for "/", have no slash at the end. The start drive need not be mapped: Resolve then
// answers InvalidDrive until a mapped one is chosen. io_ is never null after this.
FileSystem::FileSystem(DriveMap drives, char startDrive, HostIo* io)
    : roots_(std::move(drives)), io_(io ? io : &SystemHostIo()) {
    const int index = DriveIndex(startDrive);
    current_ = index >= 0 ? DriveLetter(index) : 'C';
}

DriveMap FileSystem::ParseDriveMap(std::string_view text, std::vector<std::string>& warnings) {
    DriveMap map;
    for (auto entry : SplitComponents(text, ';', ';')) {
        // Only blanks before the letter are dropped. One before the equals sign makes the letter
        // two characters long and the entry is refused; one at the end stays part of the
        // directory.
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        const size_t equals = entry.find('=');
        // Without an equals sign this is the whole entry; root is then empty, and the entry is
        // refused below.
        std::string_view letter = entry.substr(0, equals);
        if (!letter.empty() && letter.back() == ':')
            letter.remove_suffix(1);
        const int index = letter.size() == 1 ? DriveIndex(letter[0]) : -1;
        const std::string_view root =
            equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
        const std::string shown = HostNameToDos(entry).value_or("?");
        if (index < 0 || root.empty() || root[0] != '/') {
            warnings.push_back("VESK_DRIVES: \"" + shown +
                               "\" is not a drive letter and an absolute directory");
            continue;
        }
        if (!map[static_cast<size_t>(index)].empty())
            warnings.push_back("VESK_DRIVES: drive " + std::string(1, DriveLetter(index)) +
                               ": is given twice; the last one counts");
        map[static_cast<size_t>(index)] = std::string(root);
    }
    return map;
}

FileSystem FileSystem::FromHost(const HostSetup& setup, HostIo* io) {
    std::vector<std::string> warnings;
    DriveMap map;
    bool any = false;
    // A variable that is set but empty counts as not set, and brings no warning.
    if (setup.drives && !setup.drives->empty()) {
        map = ParseDriveMap(*setup.drives, warnings);
        any = std::any_of(map.begin(), map.end(), [](const auto& r) { return !r.empty(); });
        if (!any)
            warnings.push_back("VESK_DRIVES names no drive; C: is the home directory, Z: is /");
    }
    if (!any) {
        // Index 2 is C: and 25 is Z:. Without an absolute home directory only Z: is mapped.
        if (setup.home && !setup.home->empty() && (*setup.home)[0] == '/')
            map[2] = *setup.home;
        map[25] = "/";
    }
    // Links are resolved because getcwd answers with a path free of them, and ShowingDrive
    // compares the two as text. A root that does not exist keeps its letter and only earns a
    // warning.
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i].empty())
            continue;
        bool exists = false;
        map[i] = RealOrNormalised(map[i], exists);
        if (!exists)
            warnings.push_back("drive " + std::string(1, DriveLetter(static_cast<int>(i))) + ": " +
                               HostNameToDos(map[i]).value_or("?") + " does not exist");
    }

    // The working directory through the drive with the longest root that can show it.
    const std::string cwd = NormaliseHostPath(setup.workingDir);
    std::vector<std::string> bestParts;
    int best = cwd.empty() ? -1 : ShowingDrive(map, cwd, bestParts);
    // No root holds the working directory, or CP437 lacks a character of its path below those that
    // do. As the root of a new drive its own name need not be shown, and bestParts, still empty,
    // means that root.
    if (best < 0 && !cwd.empty()) {
        constexpr int order[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 1,  0};
        for (const int i : order) {
            if (map[static_cast<size_t>(i)].empty()) {
                map[static_cast<size_t>(i)] = cwd;
                best = i;
                break;
            }
        }
    }
    // The working directory is unknown or no letter was free: start in the root of the first
    // mapped drive.
    if (best < 0) {
        const auto first =
            std::find_if(map.begin(), map.end(), [](const auto& r) { return !r.empty(); });
        best = first == map.end() ? 2 : static_cast<int>(first - map.begin());
    }
    FileSystem fs(std::move(map), DriveLetter(best), io);
    fs.dirs_[static_cast<size_t>(best)] = std::move(bestParts);
    fs.warnings_ = std::move(warnings);
    return fs;
}

HostSetup FileSystem::ReadHostSetup() {
    HostSetup setup;
    if (const char* drives = getenv("VESK_DRIVES"))
        setup.drives = drives;
    if (const char* home = getenv("HOME"))
        setup.home = home;
    // With a null buffer glibc's getcwd allocates one, to be freed here. If it fails, as in a
    // deleted directory, workingDir stays empty and FromHost picks a drive's root.
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    if (cwd)
        setup.workingDir = cwd.get();
    return setup;
}

FileSystem& FileSystem::Instance() {
    // Tested before the static below, so that while a scope is in place the real environment is
    // not read. Once built, the static instance does not follow later changes of the environment.
    if (g_instance)
        return *g_instance;
    static FileSystem fs = FromHost(ReadHostSetup());
    return fs;
}

// Empty both for a character that is no letter and for a letter not mapped, so one test serves
// IsDrive. The static string keeps the returned reference valid.
const std::string& FileSystem::DriveRoot(char drive) const noexcept {
    static const std::string none;
    const int index = DriveIndex(drive);
    return index < 0 ? none : roots_[static_cast<size_t>(index)];
}

bool FileSystem::IsDrive(char drive) const noexcept {
    return !DriveRoot(drive).empty();
}

// Each drive keeps its own directory in dirs_, so going back to a drive returns to where it was
// left.
Error FileSystem::SetCurrentDrive(char drive) noexcept {
    if (!IsDrive(drive))
        return Error::InvalidDrive;
    current_ = FoldCase(drive);
    return Error::None;
}

// The prefix already ends in a backslash, so one is added only between parts: WORK and A on C give
// "C:\WORK\A", no parts give "C:\".
std::string FileSystem::DosPathOf(char drive, const std::vector<std::string>& parts) const {
    std::string path{drive, ':', '\\'};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '\\';
        path += parts[i];
    }
    return path;
}

// Converts the parts without looking them up, so they must already have the host's spelling, as
// those from Resolve do where the name exists.
std::string FileSystem::HostPathOf(char drive, const std::vector<std::string>& parts) const {
    std::string path = DriveRoot(drive);
    for (const auto& part : parts)
        path = JoinHost(path, DosNameToHost(part));
    return path;
}

Error FileSystem::GetDir(char drive, std::string& dir) const {
    if (drive == 0)
        drive = current_;
    if (!IsDrive(drive))
        return Error::InvalidDrive;
    drive = FoldCase(drive);
    dir = DosPathOf(drive, dirs_[static_cast<size_t>(DriveIndex(drive))]);
    return Error::None;
}

std::string FileSystem::CurrentDir() const {
    std::string dir;
    static_cast<void>(GetDir(0, dir));  // the current drive is always one of the map
    return dir;
}

// Nothing changes unless the whole path resolves. The parts stored are the host's spelling:
// "\work" is remembered as "Work" if the directory is called that. "D:" alone goes to D's own
// current directory.
Error FileSystem::ChDir(std::string_view path) {
    if (path.empty())
        return Error::PathNotFound;
    Resolved resolved;
    if (const Error error = Resolve(path, Want::Directory, resolved); error != Error::None)
        return error;
    dirs_[static_cast<size_t>(DriveIndex(resolved.drive))] = std::move(resolved.parts);
    current_ = resolved.drive;
    return Error::None;
}

void FileSystem::SetIo(HostIo* io) noexcept {
    io_ = io ? io : &SystemHostIo();
}

// The reference points into the map and stays valid until the cache is emptied, which can happen
// only when a directory not yet in it is asked for. A directory that cannot be opened gets an
// empty index.
FileSystem::DirIndex& FileSystem::IndexOf(const std::string& hostDir, bool rebuild) {
    auto it = indexes_.find(hostDir);
    if (it != indexes_.end() && !rebuild)
        return it->second;
    if (it == indexes_.end()) {
        if (indexes_.size() >= kMaxIndexes || indexedNames_ >= kMaxIndexedNames) {
            indexes_.clear();
            indexedNames_ = 0;
        }
        it = indexes_.emplace(hostDir, DirIndex{}).first;
    }
    DirIndex& index = it->second;
    // The old names leave the total before the rebuild and the new ones join it at the end, so the
    // early return for an unreadable directory keeps the total right too.
    indexedNames_ -= index.byFolded.size();
    index.byFolded.clear();
    ++directoryReads_;
    // The clock and the directory's time are taken before the names are read. A change during the
    // reading then makes the index look old, not new.
    clock_gettime(CLOCK_REALTIME, &index.builtAt);
    struct stat st {};
    if (stat(hostDir.c_str(), &st) == 0)
        index.dirMtime = st.st_mtim;
    DirHandle dir(opendir(hostDir.c_str()));
    if (!dir)
        return index;
    while (const dirent* ent = readdir(dir.get())) {
        const std::string_view hostName = ent->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        const auto dosName = HostNameToDos(hostName);
        if (!dosName)
            continue;
        // With "README" and "Readme" in one directory the slot ends up with "README", since 'E'
        // sorts before 'e'. The name is copied, because the next readdir may overwrite ent.
        auto [slot, added] = index.byFolded.try_emplace(FoldCase(*dosName), hostName);
        // Names that differ only in case: the lowest in byte order wins, whatever the order.
        if (!added && std::string_view(slot->second) > hostName)
            slot->second = hostName;
    }
    indexedNames_ += index.byFolded.size();
    return index;
}

// A hit is returned without a check of its age; LookUp finds out with stat whether the file is
// still there. The pointer leads into the index and dies with its next rebuild, so the caller must
// copy the name.
const std::string* FileSystem::FindFolded(const std::string& hostDir, std::string_view name) {
    const std::string folded = FoldCase(name);
    DirIndex* index = &IndexOf(hostDir, false);
    auto it = index->byFolded.find(folded);
    if (it != index->byFolded.end())
        return &it->second;
    // A miss is trusted only when the directory has not changed since the index was built, and
    // was built long enough after its last change for coarse time stamps to have moved on.
    struct stat st {};
    const bool unchanged = stat(hostDir.c_str(), &st) == 0 &&
                           st.st_mtim.tv_sec == index->dirMtime.tv_sec &&
                           st.st_mtim.tv_nsec == index->dirMtime.tv_nsec;
    // With a directory changed at second 100, an index built at 101.5 is not trusted and is read
    // again, while one built at 103 is. Within the margin a new file could leave the time stamp
    // unchanged.
    timespec settled = index->dirMtime;
    settled.tv_sec += 2;
    if (unchanged && Before(settled, index->builtAt))
        return nullptr;
    index = &IndexOf(hostDir, true);
    it = index->byFolded.find(folded);
    return it == index->byFolded.end() ? nullptr : &it->second;
}

Error FileSystem::LookUp(const std::string& hostDir, std::string_view name, std::string& hostName,
                         std::string& dosName, struct stat& st) {
    // A C string ends at the first NUL, so stat would otherwise look for a shorter name than the
    // one asked for.
    if (name.find('\0') != std::string_view::npos)
        return Error::FileNotFound;
    hostName = DosNameToHost(name);
    if (stat(JoinHost(hostDir, hostName).c_str(), &st) == 0) {
        dosName = name;
        return Error::None;
    }
    // Only a missing name justifies a search by folded case. Other failures, such as a directory
    // without search permission, are reported as they are.
    if (errno != ENOENT)
        return ErrorFromErrno(errno);
    // If "Readme" has been renamed "README" since the index was built, the first round fails on
    // the old name and the second finds the new one. A dangling link fails both rounds and counts
    // as not found.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string* found = FindFolded(hostDir, name);
        if (!found)
            return Error::FileNotFound;
        hostName = *found;
        if (stat(JoinHost(hostDir, hostName).c_str(), &st) == 0) {
            dosName = HostNameToDos(hostName).value_or(std::string(name));
            return Error::None;
        }
        // The index named a file that has gone since: build it afresh once.
        IndexOf(hostDir, true);
    }
    return Error::FileNotFound;
}

// Directory wants every component to exist and be a directory, Existing lets the last be of any
// kind, Parent also lets the last be missing. On an error out may be partly filled and must not be
// used.
Error FileSystem::Resolve(std::string_view path, Want want, Resolved& out) {
    out = Resolved{};
    out.drive = current_;
    if (path.empty())
        return want == Want::Directory ? Error::PathNotFound : Error::FileNotFound;
    if (HasDrive(path)) {
        out.drive = FoldCase(path[0]);
        path.remove_prefix(2);
    }
    if (!IsDrive(out.drive))
        return Error::InvalidDrive;
    const bool absolute = !path.empty() && IsSeparator(path[0]);
    std::vector<std::string> wanted;
    // Without a leading separator the path starts in the current directory of its drive: "D:X"
    // means X below D's directory, whichever drive is current.
    if (!absolute)
        wanted = dirs_[static_cast<size_t>(DriveIndex(out.drive))];
    // ".." is worked out here, before the disk is asked, so "NOPE\..\A" resolves like "A" even
    // when NOPE does not exist.
    for (const auto part : SplitComponents(path, '\\', '/'))
        Append(wanted, part);

    out.host = DriveRoot(out.drive);
    // The root is examined even when no component follows, so a path that names it comes back with
    // st filled, exists true and no parts.
    if (stat(out.host.c_str(), &out.st) != 0 || !S_ISDIR(out.st.st_mode))
        return Error::PathNotFound;
    out.exists = true;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const bool last = i + 1 == wanted.size();
        std::string hostName, dosName;
        const Error error = LookUp(out.host, wanted[i], hostName, dosName, out.st);
        // The missing name keeps the spelling asked for, as the host has none to offer. st then
        // describes no such file, so callers must look at exists first.
        if (error == Error::FileNotFound && last && want == Want::Parent) {
            out.exists = false;
            out.parts.push_back(wanted[i]);
            out.host = JoinHost(out.host, DosNameToHost(wanted[i]));
            return Error::None;
        }
        if (error != Error::None) {
            // A gap before the last component is a missing path; only a missing last component,
            // under Existing, stays a missing file.
            if (error == Error::FileNotFound && (!last || want == Want::Directory))
                return Error::PathNotFound;
            return error;
        }
        out.parts.push_back(std::move(dosName));
        out.host = JoinHost(out.host, hostName);
        if ((!last || want == Want::Directory) && !S_ISDIR(out.st.st_mode))
            return Error::PathNotFound;
    }
    return Error::None;
}

// Leaves hostPath alone on an error. Success does not tell whether the file exists, only that its
// directory does.
Error FileSystem::ToHostPath(std::string_view dosPath, std::string& hostPath) {
    Resolved resolved;
    const Error error = Resolve(dosPath, Want::Parent, resolved);
    if (error == Error::None)
        hostPath = std::move(resolved.host);
    return error;
}

// Compares text without asking the disk, so the path need not exist, but it must run through the
// same spelling of directories as the drive's root.
Error FileSystem::ToDosPath(std::string_view hostPath, std::string& dosPath) const {
    const std::string normal = NormaliseHostPath(hostPath);
    if (normal.empty())
        return Error::PathNotFound;
    std::vector<std::string> bestParts;
    const int best = ShowingDrive(roots_, normal, bestParts);
    if (best < 0)
        return Error::PathNotFound;
    dosPath = DosPathOf(DriveLetter(best), bestParts);
    return Error::None;
}

Error FileSystem::Stat(std::string_view dosPath, DirEntry& entry) {
    Resolved resolved;
    if (const Error error = Resolve(dosPath, Want::Existing, resolved); error != Error::None)
        return error;
    entry = EntryOf(resolved.parts.empty() ? std::string() : resolved.parts.back(), resolved.st);
    return Error::None;
}

Error FileSystem::FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec) {
    rec.pending.clear();
    rec.next = 0;
    size_t split = pattern.find_last_of("\\/");
    // In "C:*.TXT" the colon at index 1 is the split: the directory part is "C:" and the mask
    // "*.TXT". Keeping the split character in the directory part also lets "\*.*" search the root
    // rather than the current directory.
    if (split == std::string_view::npos)
        split = HasDrive(pattern) ? 1 : std::string_view::npos;
    const std::string_view dirPart =
        split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
    const std::string_view mask =
        split == std::string_view::npos ? pattern : pattern.substr(split + 1);
    if (mask.empty())
        return Error::NoMoreFiles;

    Resolved dir;
    if (const Error error =
            Resolve(dirPart.empty() ? std::string_view(".") : dirPart, Want::Directory, dir);
        error != Error::None)
        return error;

    // "." and ".." go the long way, because the listing below has its own rules for when they
    // show.
    if (!HasWildcards(mask) && mask != "." && mask != "..") {
        // One name: look it up directly rather than reading the whole directory.
        std::string hostName, dosName;
        struct stat st {};
        const Error error = LookUp(dir.host, mask, hostName, dosName, st);
        if (error == Error::FileNotFound)
            return Error::NoMoreFiles;
        if (error != Error::None)
            return error;
        DirEntry entry = EntryOf(dosName, st);
        if (!Wanted(entry.attr, attrMask))
            return Error::NoMoreFiles;
        rec.pending.push_back(std::move(entry));
        return FindNext(rec);
    }

    DirHandle handle(opendir(dir.host.c_str()));
    // What could not be opened here is the directory, not a file in it, so a missing one is
    // reported as a path.
    if (!handle)
        return ErrorFromErrno(errno) == Error::FileNotFound ? Error::PathNotFound
                                                            : ErrorFromErrno(errno);
    std::vector<DirEntry> found;
    while (const dirent* ent = readdir(handle.get())) {
        const std::string_view hostName = ent->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        auto dosName = HostNameToDos(hostName);
        if (!dosName || !MatchesMask(mask, *dosName))
            continue;
        struct stat st {};
        // Flags of 0 follow links, so a link to a directory is listed as a directory.
        if (fstatat(dirfd(handle.get()), ent->d_name, &st, 0) != 0)
            continue;  // a dangling link or a name gone meanwhile
        DirEntry entry = EntryOf(std::move(*dosName), st);
        if (Wanted(entry.attr, attrMask))
            found.push_back(std::move(entry));
    }
    // readdir gives no particular order. Sorting by bytes makes searches repeatable and puts
    // capitals before small letters.
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });

    if (!dir.parts.empty() && (attrMask & kDirectory)) {
        // The parent is found through the DOS parts, not the host's "..": for a directory reached
        // by a link the two can differ.
        std::vector<std::string> parent = dir.parts;
        parent.pop_back();
        struct stat parentSt {};
        const bool parentOk = stat(HostPathOf(dir.drive, parent).c_str(), &parentSt) == 0;
        if (MatchesMask(mask, "."))
            rec.pending.push_back(EntryOf(".", dir.st));
        if (MatchesMask(mask, "..") && parentOk)
            rec.pending.push_back(EntryOf("..", parentSt));
    }
    // All matches are gathered before the first is handed out, so files made or deleted between
    // FindNext calls do not disturb the search.
    std::move(found.begin(), found.end(), std::back_inserter(rec.pending));
    return FindNext(rec);
}

Error FileSystem::FindNext(SearchRec& rec) const {
    if (rec.next >= rec.pending.size())
        return Error::NoMoreFiles;
    // Assigns only the DirEntry part of rec, leaving pending and next in place. After the last
    // match rec keeps that entry while NoMoreFiles is answered.
    static_cast<DirEntry&>(rec) = rec.pending[rec.next++];
    return Error::None;
}

// Scopes may nest but must end in reverse order, since each puts back the instance it found. A
// reference taken from Instance earlier still leads to the former one.
InstanceScope::InstanceScope(FileSystem& fs) noexcept : previous_(g_instance) {
    g_instance = &fs;
}

InstanceScope::~InstanceScope() {
    g_instance = previous_;
}

// A variable set to nothing and one not set look the same to the caller.
std::string GetEnv(std::string_view name) {
    const char* value = getenv(DosNameToHost(name).c_str());
    if (!value)
        return {};
    return Utf8ToCp437(value).value_or(std::string());
}

}  // namespace dos
