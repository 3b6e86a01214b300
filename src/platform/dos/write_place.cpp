/*
 * Walks a host path part by part, as the kernel would, to find the file a write would reach, and
 * stops at a symbolic link whose owner is neither the user nor root. The parts still to walk wait
 * in a queue, and the target of a followed link is put at its front. FindWritePlace asks lstat
 * about each named part, so a link is seen itself and not what it points to.
 */
#include "platform/dos/write_place.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/dos/host_path.h"
#include "platform/dos/names.h"

namespace dos {
namespace {

// As the kernel counts them before it answers ELOOP.
constexpr int kMaxLinks = 40;

// Puts the parts of path before those still waiting, in their own order: with "c" pending, "../x"
// gives "..", "x", "c". Empty parts, from doubled or trailing slashes, are dropped.
void PushParts(std::deque<std::string>& pending, const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

std::string OwnerName(uid_t uid) {
    if (const passwd* entry = getpwuid(uid); entry != nullptr && entry->pw_name != nullptr)
        return HostNameToDos(entry->pw_name).value_or("uid " + std::to_string(uid));
    return "uid " + std::to_string(uid);
}

// Takes the facts from lstat, so st_uid is the owner of the link and not of its target.
bool MayFollow(const struct stat& link) {
    return link.st_uid == geteuid() || link.st_uid == 0;
}

// Gives the link's target, or an empty string on failure, with the reason in errno for the caller.
std::string ReadLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long target without saying so. A result that fills the buffer may be
        // cut, so it is read again with twice the room.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

Error FindWritePlace(const std::string& hostPath, WritePlace& place, std::string& refusal) {
    place = WritePlace();
    refusal.clear();
    if (hostPath.empty() || hostPath[0] != '/')
        return Error::PathNotFound;
    std::deque<std::string> pending;
    PushParts(pending, hostPath);
    // Holds the path walked so far with its links resolved, which is why ".." can simply take the
    // parent of the text.
    std::string current = "/";
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            current = ParentOf(current);
            continue;
        }
        const std::string next = JoinHost(current, name);
        struct stat st {};
        if (lstat(next.c_str(), &st) != 0) {
            // Only the last part may be missing. Exists stays false here, and St may still hold
            // the facts of a directory passed on the way, so callers must look at Exists first.
            if (errno == ENOENT && pending.empty()) {
                place.Path = next;  // a new file: its directory is real and reached safely
                return Error::None;
            }
            return ErrorFromErrno(errno);
        }
        if (!S_ISLNK(st.st_mode)) {
            // Something that is not a directory cannot have further parts below it.
            if (!pending.empty() && !S_ISDIR(st.st_mode))
                return Error::PathNotFound;
            current = next;
            place.St = st;
            continue;
        }
        if (!MayFollow(st)) {
            refusal = HostNameToDos(name).value_or("?") + " is a symbolic link of another user (" +
                      OwnerName(st.st_uid) + "), not followed";
            return Error::AccessDenied;
        }
        // Links that point at each other would refill the queue for ever; the 41st link ends the
        // walk.
        if (++links > kMaxLinks)
            return Error::PathNotFound;
        const std::string target = ReadLink(next);
        if (target.empty())
            return ErrorFromErrno(errno);
        // An absolute target starts again from the root. A relative one goes on from the link's
        // directory, which current still names because it was not moved to the link.
        if (target[0] == '/')
            current = "/";
        PushParts(pending, target);
    }
    place.Path = current;
    place.Exists = true;
    return Error::None;
}

}  // namespace dos
