/*
 * Reads a drawing's properties by joining its name to its directory's cached host path. When the
 * directory does not resolve, the name is not plain or the read fails, control falls through to
 * ReadPropertiesAt.
 */
#include "fill/drawing_files.h"

#include <string_view>

#include "fill/entry_fill.h"
#include "platform/dos/host_path.h"
#include "platform/dos/names.h"

namespace {

// A name that stays one name on the host.
bool PlainName(std::string_view name) noexcept {
    // The length 2 is given because the second character is NUL, where a plain literal would end.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

properties::PropertiesResult TDrawingFiles::ReadProperties(const std::string& dosPath) {
    // Without a backslash slash is npos and slash + 1 wraps to 0: the directory is empty and the
    // name is the whole path.
    const size_t slash = dosPath.rfind('\\');
    const std::string_view name = std::string_view(dosPath).substr(slash + 1);
    if (const std::string* dir = HostDir(dosPath.substr(0, slash + 1)); dir && PlainName(name)) {
        properties::PropertiesResult read =
            properties::ReadDrawingPropertiesFile(dos::JoinHost(*dir, dos::DosNameToHost(name)));
        if (read.Status != properties::ReadStatus::CannotRead)
            return read;
    }
    return ReadPropertiesAt(dosPath, fs_);
}

const std::string* TDrawingFiles::HostDir(const std::string& dosDir) {
    // A new entry starts as none and stays so if Resolve fails, so a failure is remembered as well
    // and not tried again.
    auto [it, added] = hosts_.try_emplace(dosDir);
    if (added) {
        dos::FileSystem::Resolved resolved;
        if (fs_.Resolve(dosDir, dos::FileSystem::Want::Directory, resolved) == dos::Error::None)
            it->second = std::move(resolved.host);
    }
    return it->second ? &*it->second : nullptr;
}
