#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/dos/error.h"

// Where a write to a host path really lands. Symbolic links on the way are followed only where
// they are the user's own or root's (an administrator's): in a shared directory another user
// could otherwise plant a link named like the catalogue, and a save would overwrite whatever
// private file of the user it points to. This is the kernel's rule of protected symlinks made
// strict and applied to every directory, not only sticky ones; its exception for a link owned
// by the directory's owner is left out, for the owner of a shared directory is just such a user.

namespace dos {

struct WritePlace {
    std::string Path;     // the file itself, every link on the way followed
    bool Exists = false;  // whether a file (of any kind) is there now
    struct stat St {};    // its facts, when it exists
};

// None and the place; a refused link answers AccessDenied with why in refusal ("NAME is a
// symbolic link of another user (bob), not followed"); any other failure the host's error.
Error FindWritePlace(const std::string& hostPath, WritePlace& place, std::string& refusal);

}  // namespace dos
