// vesk-export [--json] [DIRECTORY]: the catalogue of DIRECTORY (default: the current one) as
// CSV, or as JSON, on standard output. The catalogue is only read.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/catalogue_file.h"
#include "export/catalogue_export.h"
#include "platform/dos/file_system.h"
#include "text/cp437.h"

namespace {

constexpr const char* kUsage = "usage: vesk-export [--json] [DIRECTORY]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "vesk-export: %s\n", message.c_str());
    return 1;
}

// Everything or a failure: a reader never takes a cut-off text for the whole catalogue.
bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    std::string dir = ".";
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.starts_with("-") || ++plain > 1) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            dir = arg;
        }
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::absolute(dir, error);
    if (error || !std::filesystem::is_directory(root, error))
        return Fail(dir + " is not a directory");

    dos::DriveMap drives;
    drives['C' - 'A'] = root.string();
    dos::FileSystem fs(drives, 'C');
    const dos::InstanceScope scope(fs);
    const TCatalogueRead read = ReadCatalogueFile(CatalogueFileName);
    if (!read.Drawings)
        return Fail(Cp437ToUtf8(read.Failure, false) + " in " + root.string());
    const std::string out = json ? CatalogueJson(*read.Drawings) : CatalogueCsv(*read.Drawings);
    if (!WriteAll(out))
        return Fail(std::string("cannot write the output: ") + std::strerror(errno));
    return 0;
}
