// vesk-export [--json] [--properties] [DIRECTORY]: the catalogue of DIRECTORY (default: the
// current one) as CSV, or as JSON, on standard output. The catalogue is only read, and so are
// the drawings' files for --properties.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_file.h"
#include "export/catalogue_export.h"
#include "fill/drawing_files.h"
#include "platform/dos/file_system.h"
#include "text/cp437.h"

namespace {

constexpr const char* kUsage = "usage: vesk-export [--json] [--properties] [DIRECTORY]\n";

constexpr const char* kHelp =
    "\n"
    "Writes the catalogue (vesk.dat) of DIRECTORY, default the current one, to standard output\n"
    "as CSV, or as a JSON array with --json. The catalogue is only read.\n"
    "\n"
    "  --json        a JSON array of objects in place of CSV\n"
    "  --properties  five more columns after the others, read from each drawing's own file:\n"
    "                title, subject, author, keywords and last saved by (JSON keys title,\n"
    "                subject, author, keywords, last_saved_by). A drawing's DOS path is found\n"
    "                through the drives VESK itself would use started in DIRECTORY:\n"
    "                VESK_DRIVES, else C: for $HOME and Z: for /. A file that cannot be read\n"
    "                leaves its cells empty.\n"
    "\n"
    "Exit status: 0 written; 1 the catalogue is missing or damaged, or the output cannot be\n"
    "written; 2 wrong arguments.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "vesk-export: %s\n", message.c_str());
    return 1;
}

// Everything or a failure: a reader never takes a cut-off text for the whole catalogue.
bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        // A signal came before any byte was taken, so the same bytes are offered again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take only a part, for example on a pipe: after 4096 of 10000 bytes the next
        // call starts with the remaining 5904.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The drives VESK would see started in root, with its environment: the drawings' DOS paths
// lead to their files through them. A drive that could not be used is told, and skipped.
dos::FileSystem VeskDrives(const std::filesystem::path& root) {
    dos::HostSetup setup = dos::FileSystem::ReadHostSetup();
    setup.workingDir = root.string();
    dos::FileSystem drives = dos::FileSystem::FromHost(setup);
    for (const std::string& warning : drives.Warnings())
        std::fprintf(stderr, "vesk-export: %s\n", Cp437ToUtf8(warning, false).c_str());
    return drives;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    bool withProperties = false;
    std::string dir = ".";
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--properties") {
            withProperties = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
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

    std::optional<dos::FileSystem> vesk;
    if (withProperties)
        vesk.emplace(VeskDrives(root));
    dos::DriveMap drives;
    drives['C' - 'A'] = root.string();
    dos::FileSystem fs(drives, 'C');
    const dos::InstanceScope scope(fs);
    const TCatalogueRead read = ReadCatalogueFile(CatalogueFileName);
    if (!read.Drawings)
        return Fail(Cp437ToUtf8(read.Failure, false) + " in " + root.string());
    TPropertiesOf propertiesOf;
    std::optional<TDrawingFiles> files;
    if (vesk) {
        files.emplace(*vesk);
        propertiesOf = [&](const TDrawing& drawing) {
            properties::PropertiesResult result = files->ReadProperties(drawing.FullPath());
            return std::move(result.Properties);  // empty unless they were read
        };
    }
    const std::string out = json ? CatalogueJson(*read.Drawings, propertiesOf)
                                 : CatalogueCsv(*read.Drawings, propertiesOf);
    if (!WriteAll(out))
        return Fail(std::string("cannot write the output: ") + std::strerror(errno));
    return 0;
}
