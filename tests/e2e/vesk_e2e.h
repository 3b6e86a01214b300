#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tmux_session.h"

// What the end-to-end tests share: the built vesk in tmux, and the files around it.

inline bool HaveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// vesk started in dir, which is its home and so drive C:'s root, inside a shell that says when
// it ended ("vesk-ended-STATUS"); environment adds to or overrides the defaults.
inline std::unique_ptr<TmuxSession> StartVesk(const TempDir& dir,
                                              const std::vector<std::string>& environment = {},
                                              int width = 80, int height = 25) {
    TmuxSession::Options options;
    options.WorkDir = dir.Path();
    options.Width = width;
    options.Height = height;
    options.Environment = {"HOME=" + dir.Path().string(), "TERM=xterm-256color",
                           "VESK_GRAPHICS=none"};
    options.Environment.insert(options.Environment.end(), environment.begin(), environment.end());
    return std::make_unique<TmuxSession>(
        "sh -c '" + std::string(VESK_BINARY) + "; echo vesk-ended-$?; sleep 30'", options);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A catalogue of the one drawing C:\PLAN.DWG, of 12345 bytes, with its facts filled in.
inline std::vector<unsigned char> OneDrawingCatalogue() {
    auto put = [](std::vector<unsigned char>& bytes, const std::string& text) {
        bytes.push_back(static_cast<unsigned char>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    std::vector<unsigned char> bytes = {101, 0, 1, 0, 100, 0, 100, 0};
    bytes.insert(bytes.end(), {100, 0, 42, 0});
    put(bytes, "PLAN.DWG");
    put(bytes, "C:");
    bytes.insert(bytes.end(), {0x39, 0x30, 0, 0});  // 12345
    put(bytes, "01/02/93");
    put(bytes, "24/12/95");
    put(bytes, "Acme Ltd");
    put(bytes, "Gearbox");
    put(bytes, "J. Smith");
    put(bytes, "First issue");
    bytes.insert(bytes.end(), {0, 0});  // a whole drawing
    bytes.push_back(0);
    return bytes;
}

// A drawing directory of the test data: vesk.dat of OneDrawingCatalogue and its slide, a real
// one from tests/data/slides.
inline void WriteOneDrawingWithSlide(const TempDir& dir,
                                     const std::string& slide = "slide_kz.sld") {
    const std::vector<unsigned char> catalogue = OneDrawingCatalogue();
    std::ofstream(dir.Path() / "vesk.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(catalogue.data()),
               static_cast<std::streamsize>(catalogue.size()));
    // Named in lower case: the drives find it without regard to case.
    std::filesystem::copy_file(std::filesystem::path(VESK_TEST_DATA) / "slides" / slide,
                               dir.Path() / "plan.sld");
}

// A real slide kept beside the repository, if there is one.
inline std::filesystem::path SharedSlide() {
    std::vector<std::filesystem::path> roots;
    if (const char* shared = std::getenv("VESK_SHARED"))
        roots.emplace_back(shared);
    roots.emplace_back("/work/shared");
    for (const auto& root : roots)
        if (std::filesystem::is_regular_file(root / "slides" / "slide_kz.sld"))
            return root / "slides" / "slide_kz.sld";
    return {};
}
