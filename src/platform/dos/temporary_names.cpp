/*
 * Builds private file names that record their maker, reads that record back, and deletes files
 * whose maker is gone. TemporaryNameFor and ParseTemporaryName are two ends of one format, so a
 * change to the marker or the order of the parts must be made in both. RemoveStaleTemporaries
 * parses the names in a directory and unlinks a file after checking host, type, owner and finally
 * the process.
 */
#include "platform/dos/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>

#include "platform/dos/host_path.h"
#include "platform/dos/process_identity.h"

namespace dos {
namespace {

constexpr std::string_view kMarker = ".vesk-";
// With the marker, the host and three numbers the name stays within the host's 255 bytes.
constexpr size_t kBaseLength = 160;
// HostPart cuts to this length both when a name is made and when it is compared, so a long host
// name still matches.
constexpr size_t kHostLength = 32;

// The host as a part of a file name: no slash, no blank.
std::string HostPart() {
    std::string host = ThisHostName().substr(0, kHostLength);
    for (char& c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return host;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

}  // namespace

std::string TemporaryNameFor(const std::string& finalPath) {
    static unsigned counter = 0;
    return ParentOf(finalPath) + "/." + BaseOf(finalPath).substr(0, kBaseLength) +
           std::string(kMarker) + HostPart() + "-" + std::to_string(getpid()) + "-" +
           std::to_string(static_cast<long long>(ThisProcessStart())) + "-" +
           std::to_string(++counter);
}

// Reads ".A.DAT.vesk-my-pc-812-5000-3" as fields "3", "5000" and "812", then finds the marker in
// what is left, which gives Host "my-pc", Process 812 and Start 5000.
std::optional<TemporaryMaker> ParseTemporaryName(std::string_view name) {
    if (name.empty() || name[0] != '.')
        return std::nullopt;
    // From the end: the number, the start and the process; the host may hold dashes itself.
    size_t end = name.size();
    std::string_view fields[3];
    for (auto& field : fields) {
        // With end at 0 nothing is left to search, and end - 1 would wrap round to a huge
        // position.
        const size_t dash = end == 0 ? std::string_view::npos : name.rfind('-', end - 1);
        if (dash == std::string_view::npos)
            return std::nullopt;
        field = name.substr(dash + 1, end - dash - 1);
        end = dash;
    }
    // The last marker counts, as the file's own name may hold one too. At position 0 the marker's
    // dot is the leading dot and no file name stands before it.
    const size_t marker = name.substr(0, end).rfind(kMarker);
    if (marker == std::string_view::npos || marker == 0)
        return std::nullopt;
    TemporaryMaker maker;
    maker.Host = std::string(name.substr(marker + kMarker.size(), end - marker - kMarker.size()));
    unsigned long counter = 0;
    long long start = 0;
    if (maker.Host.empty() || !ReadNumber(fields[0], counter) || !ReadNumber(fields[1], start) ||
        !ReadNumber(fields[2], maker.Process) || maker.Process <= 0 || start < 0)
        return std::nullopt;
    maker.Start = static_cast<time_t>(start);
    return maker;
}

int RemoveStaleTemporaries(const std::string& hostDir) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(hostDir.c_str()));
    if (!dir)
        return 0;
    const std::string host = HostPart();
    int removed = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const auto maker = ParseTemporaryName(entry->d_name);
        if (!maker || maker->Host != host)
            continue;  // another host's processes cannot be seen from here
        // A fitting name proves little, so the entry itself is looked at: links are not followed,
        // and what is not a regular file of this user stays.
        struct stat st {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (maker->Process == getpid() && maker->Start == ThisProcessStart())
            continue;  // this run's own, still being written
        // Start serves as the time seen, so a reused number counts as ended too: with Start 5000,
        // a process that began at 5006 or later is another one.
        if (ProcessEnded(maker->Process, maker->Start) &&
            unlinkat(dirfd(dir.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace dos
