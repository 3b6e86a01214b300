#pragma once

#include <cstdint>
#include <string_view>

// Failures of the DOS services come back as DOS error codes that the caller tests; nothing here
// throws. Each code has a short text for messages.

namespace dos {

enum class Error : uint16_t {
    None = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    NotEnoughMemory = 8,
    InvalidDrive = 15,
    NoMoreFiles = 18,
    WriteFault = 29,
    ReadFault = 30,
    GeneralFailure = 31,
    DiskFull = 39,
};

// "file not found", "the directory does not exist", "access denied", ... in words for a
// message to the user, never a number.
std::string_view ErrorText(Error error) noexcept;

// The DOS error closest to a host errno; `writing` tells an I/O error on output from one on input.
[[nodiscard]] Error ErrorFromErrno(int err, bool writing = false) noexcept;

}  // namespace dos
