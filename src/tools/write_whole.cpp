/*
 * Renames the temporary over the path only after its bytes are flushed and the stream is closed by
 * the inner block.
 */
#include "write_whole.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Brings out write errors before the check; the destructor could not report them.
        out.flush();
        if (!out) {
            // The removal may change errno.
            const int why = errno;
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            errno = why;
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        errno = EIO;
        return false;
    }
    return true;
}
