#include "slides/dos_file_reader.h"

#include <algorithm>

#include "platform/dos/file.h"

std::optional<std::string> ReadDosFile(const std::string& dosPath, size_t maxBytes) {
    dos::File file;
    if (file.Open(dosPath, dos::OpenMode::Read) != dos::Error::None)
        return std::nullopt;
    std::string data;
    char buffer[65536];
    while (data.size() < maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes - data.size());
        size_t got = 0;
        if (file.Read(buffer, want, got) != dos::Error::None)
            return std::nullopt;
        if (got == 0)
            break;
        data.append(buffer, got);
    }
    return data;
}
