// Writes the seeds of every fuzz target into DIR/<target>/, as the program's own code makes them.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/entries/fuzz_entries.h"

// Returns 2 for a wrong call and 1 at the first seed that cannot be written, leaving those already
// written. A target without seeds still gets its directory. Running it again replaces files of the
// same name and leaves others in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const fuzz::TFuzzTarget& target : fuzz::FuzzTargets()) {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / target.Name;
        std::filesystem::create_directories(dir);
        for (const fuzz::TSeed& seed : fuzz::SeedsOf(target.Name)) {
            std::ofstream out(dir / seed.Name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seed.Bytes.data()),
                      static_cast<std::streamsize>(seed.Bytes.size()));
            if (!out)
                return 1;
        }
    }
    return 0;
}
