#include "catalog/file_facts_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "catalog/drawing.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"

const std::optional<std::string>& TFileFactsLookup::HostDir(std::string_view dir) {
    const auto known = dirs_.find(dir);
    if (known != dirs_.end())
        return known->second;
    dos::FileSystem::Resolved resolved;
    std::optional<std::string> host;
    if (dos::FileSystem::Instance().Resolve(std::string(dir) + '\\',
                                            dos::FileSystem::Want::Directory,
                                            resolved) == dos::Error::None) {
        host = resolved.host;
        if (host->empty() || host->back() != '/')
            *host += '/';
    }
    return dirs_.emplace(std::string(dir), std::move(host)).first->second;
}

bool TFileFactsLookup::Find(std::string_view name, std::string_view dir, int32_t& size,
                            TDateText& date) {
    // A plain name in a directory that exists, spelt as the host spells it: one stat. Anything
    // else (another letter case, a gone file) takes the whole look-up.
    const bool plainName =
        !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    const std::optional<std::string>& hostDir = HostDir(dir);
    struct stat st {};
    if (!plainName || !hostDir)
        return GetFileFacts(name, dir, size, date);
    path_.assign(*hostDir);
    path_ += dos::DosNameToHost(name);
    if (stat(path_.c_str(), &st) != 0)
        return GetFileFacts(name, dir, size, date);
    const dos::DateTime stamp = dos::UnpackTime(dos::PackHostTime(st.st_mtim.tv_sec));
    size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    date.Assign(DateText(stamp.day, stamp.month, stamp.year));
    return true;
}

namespace {

using TKind = TFileAbsence::TKind;

TFileAbsence Unchecked(std::string place, std::string reason) {
    return {TKind::Unchecked, std::move(place), std::move(reason)};
}

std::string HostErrorText(int err) {
    if (err == EIO)
        return "I/O error";
    return std::string(dos::ErrorText(dos::ErrorFromErrno(err)));
}

// Whether the names of a host directory can be read (a name in another letter case is found
// only so); the reason when not.
bool CanList(const std::string& hostDir, std::string& reason) {
    DIR* dir = opendir(hostDir.c_str());
    if (dir == nullptr) {
        reason = HostErrorText(errno);
        return false;
    }
    closedir(dir);
    return true;
}

// A drive that is not mapped, whose directory is not there, or whose root holds nothing at all
// (a disk that is not mounted) cannot tell whether a file on it has gone.
bool DriveAnswers(char drive, std::string& reason) {
    dos::FileSystem& fs = dos::FileSystem::Instance();
    if (!fs.IsDrive(drive)) {
        reason = "the drive is not there";
        return false;
    }
    const std::string& root = fs.DriveRoot(drive);
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr) {
        reason =
            errno == ENOENT || errno == ENOTDIR ? "the drive is not there" : HostErrorText(errno);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    closedir(dir);
    if (empty)
        reason = "the drive is empty: is it mounted?";
    return !empty;
}

char DriveOf(std::string_view dir) {
    if (dir.size() >= 2 && dir[1] == ':')
        return dos::FoldCase(dir[0]);
    return dos::FileSystem::Instance().CurrentDrive();
}

std::string DriveText(char drive) {
    return std::string(1, drive) + ':';
}

}  // namespace

TFileAbsence TFileFactsLookup::WhyNotFound(std::string_view name, std::string_view dir) {
    const char drive = DriveOf(dir);
    std::string reason;
    if (!DriveAnswers(drive, reason))
        return Unchecked(DriveText(drive), reason);
    dos::FileSystem& fs = dos::FileSystem::Instance();
    dos::FileSystem::Resolved resolved;
    const dos::Error error =
        fs.Resolve(std::string(dir) + '\\', dos::FileSystem::Want::Directory, resolved);
    if (error == dos::Error::None) {
        struct stat st {};
        const std::string host =
            resolved.host + (resolved.host.ends_with('/') ? "" : "/") + dos::DosNameToHost(name);
        if (stat(host.c_str(), &st) != 0 && errno != ENOENT)
            return Unchecked(std::string(dir), HostErrorText(errno));
        if (!CanList(resolved.host, reason))
            return Unchecked(std::string(dir), reason);
        return {};
    }
    if (error != dos::Error::PathNotFound && error != dos::Error::FileNotFound)
        return Unchecked(std::string(dir), std::string(dos::ErrorText(error)));
    // The deepest directory of the path that is there must be readable for the rest to be
    // known gone; what lies below it has gone as a whole.
    std::string gone(dir);
    for (;;) {
        const size_t slash = gone.rfind('\\');
        if (slash == std::string::npos || slash < 2)
            break;
        std::string parent = gone.substr(0, slash);
        const dos::Error up = fs.Resolve(parent + '\\', dos::FileSystem::Want::Directory, resolved);
        if (up == dos::Error::None) {
            if (!CanList(resolved.host, reason))
                return Unchecked(parent, reason);
            break;
        }
        if (up != dos::Error::PathNotFound && up != dos::Error::FileNotFound)
            return Unchecked(parent, std::string(dos::ErrorText(up)));
        gone = std::move(parent);
    }
    return {TKind::DirGone, gone, {}};
}
