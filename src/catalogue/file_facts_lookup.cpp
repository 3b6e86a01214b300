#include "catalogue/file_facts_lookup.h"

#include <cerrno>

#include "catalogue/drawing.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/host_facts.h"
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
                            TDateText& date, std::string* spelt) {
    // A plain name in a directory that exists, spelt as the host spells it: one stat. Anything
    // else (another letter case, a gone file) takes the whole look-up.
    const bool plainName =
        !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    const std::optional<std::string>& hostDir = HostDir(dir);
    if (!plainName || !hostDir)
        return GetFileFacts(name, dir, size, date, spelt);
    path_.assign(*hostDir);
    path_ += dos::DosNameToHost(name);
    dos::THostFileFacts facts;
    if (dos::ReadHostFileFacts(path_, facts) != 0)
        return GetFileFacts(name, dir, size, date, spelt);
    if (spelt != nullptr)
        spelt->assign(name);
    const dos::DateTime stamp = dos::UnpackTime(dos::PackHostTime(facts.ModifiedSeconds));
    size = facts.Size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(facts.Size);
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
    if (const int err = dos::CheckHostDirListable(hostDir); err != 0) {
        reason = HostErrorText(err);
        return false;
    }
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
    bool holds = false;
    if (const int err = dos::CheckHostDirHoldsAnything(fs.DriveRoot(drive), holds); err != 0) {
        reason = err == ENOENT || err == ENOTDIR ? "the drive is not there" : HostErrorText(err);
        return false;
    }
    if (!holds)
        reason = "the drive is empty: is it mounted?";
    return holds;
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
        const std::string host =
            resolved.host + (resolved.host.ends_with('/') ? "" : "/") + dos::DosNameToHost(name);
        dos::THostFileFacts facts;
        if (const int err = dos::ReadHostFileFacts(host, facts); err != 0 && err != ENOENT)
            return Unchecked(std::string(dir), HostErrorText(err));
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

bool SameDrawingFile(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    if (!dos::EqualIgnoringCase(a, b))
        return false;
    dos::FileSystem& fs = dos::FileSystem::Instance();
    dos::FileSystem::Resolved first, second;
    // Where either cannot be looked at, only the names can tell.
    if (fs.Resolve(a, dos::FileSystem::Want::Existing, first) != dos::Error::None ||
        fs.Resolve(b, dos::FileSystem::Want::Existing, second) != dos::Error::None)
        return true;
    return first.host == second.host;
}

const TDrawing* NameHolder(const TDrawingCollection& drawings, std::string_view path) {
    const size_t slash = path.rfind('\\');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view dir = slash == std::string_view::npos ? "" : path.substr(0, slash);
    int index = 0;
    if (drawings.Search(name, index))
        return drawings.At(index);
    return drawings.FirstThat([&](const TDrawing& d) {
        if (!dos::EqualIgnoringCase(d.Name(), name))
            return false;
        return !dos::EqualIgnoringCase(d.Dir(), dir) || SameDrawingFile(d.FullPath(), path);
    });
}
