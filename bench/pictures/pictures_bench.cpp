// A drawing's preview displayed in sixel, as the program shows it beside its facts, beside
// img2sixel (libsixel's own tool) turning the same picture into sixel: a process started for
// each picture, reading it from a PNG file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tv/driver.h"
#include "platform/vga/encoders.h"
#include "platform/vga/layout.h"
#include "platform/vga/presenter.h"
#include "previews/preview.h"

extern char** environ;

namespace {

// A terminal that takes what it is sent and throws it away.
class DiscardDriver : public TDriver {
  public:
    DiscardDriver(TPoint size, TPoint cell) : size_(size), cell_(cell) {}
    TPoint Size() const noexcept override { return size_; }
    void Flush(const TScreenBuffer&, TPoint, bool) override {}
    bool WaitEvent(TEvent&, int) override { return false; }
    bool KeyPending() override { return false; }
    uint64_t Milliseconds() override { return 0; }
    TTimeOfDay TimeOfDay() override { return {}; }
    void WriteRaw(std::string_view bytes) override { sent += bytes.size(); }
    TPoint CellPixelSize() override { return cell_; }
    size_t sent = 0;

  private:
    TPoint size_, cell_;
};

// The facts' block as the display draws it beside a preview: 60 x 9 cells.
vga::GraphicsText Facts() {
    vga::GraphicsText text;
    text.Put(0, 10, 2, 0, "\xC9" + std::string(58, '\xCD') + "\xBB");
    for (int row = 1; row < 8; ++row) {
        text.Put(row, 10, 2, 0, "\xBA");
        text.Put(row, 69, 2, 0, "\xBA");
    }
    text.Put(8, 10, 2, 0, "\xC8" + std::string(58, '\xCD') + "\xBC");
    text.Put(1, 15, 1, 0, "Number:   1       Drawing    Size: 1097214 bytes");
    text.Put(3, 15, 1, 0, "Client:   ACME BUILDERS");
    text.Put(7, 28, 2, 0, "Press a key to continue");
    return text;
}

struct Scene {
    const char* name;
    const char* sample;
    TPoint size, cell;
};

// The sample office's hall (an 8-bit BMP of 184 x 66) and annex (a PNG of 512 x 318), in
// xterm's 120 x 40 and in a large window, where the hall is five times its size and 303,600
// pixels: as many as the 640 x 480 screen.
constexpr Scene kScenes[] = {
    {"hall/120x40", "acadsharp/sample_AC1018.dwg", {120, 40}, {6, 13}},
    {"hall/200x60", "acadsharp/sample_AC1018.dwg", {200, 60}, {9, 18}},
    {"annex/200x60", "ezdxf/dimtad-dimjust.dwg", {200, 60}, {9, 18}},
};

vga::RgbImage Preview(const Scene& scene) {
    const auto preview =
        previews::ReadPreviewFile(std::string(VESK_TEST_DATA) + "/drawings/" + scene.sample);
    if (!preview) {
        std::fprintf(stderr, "no preview in %s\n", scene.sample);
        std::exit(1);
    }
    return *preview;
}

void ShownInSixel(benchmark::State& state, Scene scene) {
    const vga::RgbImage preview = Preview(scene);
    const vga::GraphicsText facts = Facts();
    const vga::IndexedImage screen{640, 480, std::vector<uint8_t>(640 * 480),
                                   vga::StandardPalette()};
    DiscardDriver driver(scene.size, scene.cell);
    const auto presenter = vga::MakeSixelPresenter(driver);
    for (auto _ : state) {
        presenter->ShowBeside(preview, screen, facts);
        benchmark::DoNotOptimize(driver.sent);
    }
    state.counters["bytes"] = static_cast<double>(driver.sent) / state.iterations();
}

// The picture as shown: the preview at the size the display gives it in that window.
std::string ShownPicturePng(const Scene& scene, const std::filesystem::path& dir) {
    const vga::RgbImage preview = Preview(scene);
    const vga::PictureWindow window{
        scene.size.x, scene.size.y - 1, {scene.cell.x, scene.cell.y}, {1000, 1000}};
    const vga::Size2 size =
        vga::PlaceBeside(window, {preview.Width, preview.Height}, {60, 9}).Picture.Fit.Size;
    const std::string png = vga::EncodePng(vga::ScaleImage(preview, size.Width, size.Height));
    std::string name = scene.name;
    for (char& c : name)
        c = c == '/' ? '-' : c;
    const std::filesystem::path path = dir / (name + ".png");
    std::ofstream(path, std::ios::binary)
        .write(png.data(), static_cast<std::streamsize>(png.size()));
    return path.string();
}

// img2sixel on the same picture, its output thrown away.
void Img2sixel(benchmark::State& state, std::string png) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "img2sixel";
    std::vector<char*> argv = {program, png.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("img2sixel cannot be started (Debian's libsixel-bin)");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("img2sixel failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vesk-pictures-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Scene& scene : kScenes) {
        benchmark::RegisterBenchmark((std::string("ShownInSixel/") + scene.name).c_str(),
                                     ShownInSixel, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Img2sixel/") + scene.name).c_str(), Img2sixel,
                                     ShownPicturePng(scene, dir))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
