#include "catalog/file_facts_lookup.h"

#include <sys/stat.h>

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
