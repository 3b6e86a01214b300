/*
 * Maps host errno values to DOS error codes and DOS codes to short phrases. Both directions are
 * plain switches with no shared state. A caller holding an errno goes through both: ErrorFromErrno
 * first, then ErrorText for the message.
 */
#include "platform/dos/error.h"

#include <cerrno>

namespace dos {

std::string_view ErrorText(Error error) noexcept {
    switch (error) {
        case Error::None:
            return "no error";
        case Error::FileNotFound:
            return "file not found";
        case Error::PathNotFound:
            return "the directory does not exist";
        case Error::TooManyOpenFiles:
            return "too many open files";
        case Error::AccessDenied:
            return "access denied";
        case Error::InvalidHandle:
            return "the file is not open";
        case Error::NotEnoughMemory:
            return "not enough memory";
        case Error::InvalidDrive:
            return "invalid drive";
        case Error::NoMoreFiles:
            return "no more files";
        case Error::WriteFault:
            return "write fault";
        case Error::ReadFault:
            return "read fault";
        case Error::GeneralFailure:
            return "general failure";
        case Error::DiskFull:
            return "disk full";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default label, so
    // a compiler can warn when a new enumerator gets no text.
    return "unknown error";
}

Error ErrorFromErrno(int err, bool writing) noexcept {
    switch (err) {
        case 0:
            return Error::None;
        case ENOENT:
            return Error::FileNotFound;
        // These say the path cannot be walked. A missing directory usually gives ENOENT instead
        // and so comes out as FileNotFound.
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return Error::PathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EEXIST:
        case EBUSY:
            return Error::AccessDenied;
        case EMFILE:
        case ENFILE:
            return Error::TooManyOpenFiles;
        case ENOMEM:
            return Error::NotEnoughMemory;
        case EBADF:
            return Error::InvalidHandle;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Error::DiskFull;
        case EIO:
        case EPIPE:
            return writing ? Error::WriteFault : Error::ReadFault;
        default:
            // An unlisted errno such as EINVAL becomes WriteFault when writing and GeneralFailure
            // otherwise, never ReadFault.
            return writing ? Error::WriteFault : Error::GeneralFailure;
    }
}

}  // namespace dos
