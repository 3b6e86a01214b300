#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "platform/vga/encoders.h"
#include "platform/vga/fake_driver.h"
#include "platform/vga/machine.h"
#include "slides/screen_fixture.h"
#include "slides/slide.h"
#include "slides/vga_screen.h"

namespace fuzz {

namespace {

constexpr const char* kDrawing = "C:\\DWG\\PLAN.DWG";
constexpr const char* kSlide = "C:\\DWG\\PLAN.sld";
constexpr uint8_t kStartColour = 2;

// A VGA machine with a terminal and a presenter that records (the display offers slides only
// where pictures can be shown); no font, as slides draw no text.
struct TSlideScreen {
    TSlideScreen() : machine(&driver, vga_test::Recording(log), Options()) {}

    static vga::Machine::Options Options() {
        vga::Machine::Options options = vga_test::QuickOptions();
        options.FontPath.clear();
        return options;
    }
    // On the reset machine, whose memory is clear: the mode set keeps it so (bit 7), and each
    // input clears it once.
    void Start() {
        SetVideoMode(vga::kModeGraphics | 0x80);
        SetDrawColor(kStartColour);
    }

    vga_test::FakeDriver driver;
    vga_test::PresenterLog log;
    vga::Machine machine;
};

// One screen for every input, reset to the state it was made in and installed for the input's
// while: a new machine each time (its planes allocated and cleared anew) cost the reader target
// two thirds of its time.
class TFreshScreen {
  public:
    TFreshScreen() : screen_(Reused()), scope_(screen_.machine) {
        screen_.machine.Reset();
        screen_.log = {};
    }
    TSlideScreen& operator*() { return screen_; }

  private:
    static TSlideScreen& Reused() {
        static TSlideScreen screen;
        return screen;
    }
    TSlideScreen& screen_;
    vga::MachineScope scope_;
};

// The slide file the display asks for holds the bytes; every other file is missing.
class TSlideFiles {
  public:
    explicit TSlideFiles(std::string_view bytes) {
        SetSlideFileReader(
            [bytes](const std::string& path, size_t maxBytes) -> std::optional<std::string> {
                if (path != kSlide)
                    return std::nullopt;
                return std::string(bytes.substr(0, maxBytes));
            });
    }
    ~TSlideFiles() { SetSlideFileReader(nullptr); }
    TSlideFiles(const TSlideFiles&) = delete;
    TSlideFiles& operator=(const TSlideFiles&) = delete;
};

// Walks of the whole screen, the same for every input: out of line, so that the fuzz build's
// coverage ignore list (fuzz/coverage_ignore.txt) can name them.
namespace ScreenChecks {

// Eight pixels at a time: a colour above 15 sets a high nibble somewhere.
[[gnu::noinline]] bool ValidColours(const vga::IndexedImage& frame) {
    const uint8_t* pixels = frame.Pixels.data();
    const size_t count = frame.Pixels.size();
    uint64_t all = 0;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, pixels + i, 8);
        all |= eight;
    }
    for (; i < count; ++i)
        all |= pixels[i];
    return (all & 0xF0F0F0F0F0F0F0F0u) == 0;
}

[[gnu::noinline]] bool NothingBeyondTheScreen(const vga::Machine& machine) {
    return slides_test::NothingBeyondTheScreen(machine);
}

// Whether the picture shows the frame's pixels in the frame's colours.
[[gnu::noinline]] bool SamePicture(const vga::RgbImage& picture, const vga::IndexedImage& frame) {
    if (picture.Width != frame.Width || picture.Height != frame.Height ||
        picture.Pixels.size() != frame.Pixels.size())
        return false;
    const vga::Rgb* shown = picture.Pixels.data();
    const uint8_t* index = frame.Pixels.data();
    for (size_t i = 0; i < frame.Pixels.size(); ++i) {
        if (!(shown[i] == frame.Palette[index[i] & 15]))
            return false;
    }
    return true;
}

}  // namespace ScreenChecks

// The display's path: the slide found beside the drawing, checked, and drawn when it is one.
std::string DrawThroughDisplay(std::string_view slide) {
    TSlideFiles files(slide);
    const bool isSlide = IsSlideHeader(slide);
    if (SlideAvailable(kDrawing) != isSlide)
        return "a slide is offered when it is none, or not offered when it is one";
    if (DrawSlide(kDrawing) != isSlide)
        return "a slide is drawn when it is none, or refused when it is one";
    return {};
}

// On a fresh screen: a slide drawn by the display's path, what is none by the records' reader
// (whatever its header says; then shown, with showRecords) and then refused by the display's
// path. Only the screen's bytes may change, and the graphics mode stays.
std::string DrawOnScreen(TSlideScreen& screen, std::string_view slide, bool showRecords) {
    screen.Start();
    const bool isSlide = IsSlideHeader(slide);
    if (!isSlide)
        DrawSlideRecords(slide);
    if (!isSlide && showRecords)
        KeyWaiting();
    if (std::string problem = DrawThroughDisplay(slide); !problem.empty())
        return problem;
    if (screen.machine.Mode() != vga::kModeGraphics)
        return "drawing a slide leaves the graphics mode";
    if (!ScreenChecks::NothingBeyondTheScreen(screen.machine))
        return "drawing a slide writes beyond the screen";
    return {};
}

}  // namespace

// What depends on the bytes is the reading and the drawing; the pictures made of the screen
// afterwards (every one a walk of its 307,200 pixels, on a fresh machine's planes) are the same
// work for every input and are RenderSlideBytes' part.
std::string DrawSlideBytes(std::span<const uint8_t> bytes) {
    const std::string_view slide(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TFreshScreen screen;
    return DrawOnScreen(*screen, slide, false);
}

std::string RenderSlideBytes(std::span<const uint8_t> bytes) {
    const std::string_view slide(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TFreshScreen fresh;
    TSlideScreen& screen = *fresh;
    if (std::string problem = DrawOnScreen(screen, slide, true); !problem.empty())
        return problem;
    // The next idle call shows the frame, once: a refused slide changed nothing.
    KeyWaiting();
    KeyWaiting();
    if (screen.log.shows != 1)
        return "the presenter is not shown the drawn frame once";
    const vga::IndexedImage drawn = std::move(screen.log.last);
    if (drawn.Width != vga::kScreenWidth || drawn.Height != vga::kScreenHeight ||
        drawn.Pixels.size() != static_cast<size_t>(vga::kScreenWidth) * vga::kScreenHeight ||
        !ScreenChecks::ValidColours(drawn))
        return "the frame is not a 640 x 480 picture of 16 colours";
    const std::optional<std::string> png = RenderSlidePng(slide);
    if (!IsSlideHeader(slide))
        return png ? "what is no slide is rendered" : "";
    if (!png)
        return "a slide is not rendered";
    const std::optional<vga::RgbImage> rendered = vga::DecodeRgbPng(*png);
    if (!rendered || !ScreenChecks::SamePicture(*rendered, drawn))
        return "the rendered picture differs from the drawn one";
    return {};
}

}  // namespace fuzz
