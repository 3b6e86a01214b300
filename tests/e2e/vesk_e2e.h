#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/stored_records.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "tmux_session.h"

// What the end-to-end tests share: the built vesk in tmux, and the files around it.

inline bool HaveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// vesk started in dir, which is its home and so drive C:'s root, inside a shell that says when
// it ended ("vesk-ended-STATUS"); environment adds to or overrides the defaults.
inline std::unique_ptr<TmuxSession> StartVesk(const TTempDir& dir,
                                              const std::vector<std::string>& environment = {},
                                              int width = 80, int height = 25) {
    TmuxSession::Options options;
    options.WorkDir = dir.Path();
    options.Width = width;
    options.Height = height;
    options.Environment = {"HOME=" + dir.Path().string(),
                           "TERM=xterm-256color",
                           "VESK_GRAPHICS=none",
                           "LC_ALL=",
                           "LC_CTYPE=",
                           "LANG=C.UTF-8"};
    options.Environment.insert(options.Environment.end(), environment.begin(), environment.end());
    return std::make_unique<TmuxSession>(
        "sh -c '" + std::string(VESK_BINARY) + "; echo vesk-ended-$?; sleep 30'", options);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A settings file whose Program setting is program.
inline std::string SettingsWithProgram(const std::string& program) {
    const std::vector<uint8_t> bytes = SettingsFileBytes({"*.DWG", program, "Epson", "5"});
    return {bytes.begin(), bytes.end()};
}

// The one drawing C:\PLAN.DWG, of 12345 bytes, with its facts filled in, and its slide: a real
// one of the test data, named in lower case (the drives find it without regard to case).
inline void WriteOneDrawingWithSlide(const TTempDir& dir, const std::string& slide) {
    dir.Write("vesk.dat", CatalogueBytes({PlanDrawing()}));
    std::filesystem::copy_file(TestData("slides/" + slide), dir.Path() / "plan.sld");
}

// A real slide of the repository's test data.
inline std::filesystem::path RealSlide() {
    return TestData("slides/slide_kz.sld");
}
