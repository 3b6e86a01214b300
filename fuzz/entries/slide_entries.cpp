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

// A VGA machine with a terminal and a presenter that records; no font, as slides draw no text.
struct TSlideScreen {
    TSlideScreen() : machine(&driver, vga_test::Recording(log), Options()), scope(machine) {}

    static vga::Machine::Options Options() {
        vga::Machine::Options options = vga_test::QuickOptions();
        options.FontPath.clear();
        return options;
    }
    void Start() {
        SetVideoMode(vga::kModeGraphics);
        SetDrawColor(kStartColour);
    }

    vga_test::FakeDriver driver;
    vga_test::PresenterLog log;
    vga::Machine machine;
    vga::MachineScope scope;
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

bool ValidColours(const vga::IndexedImage& frame) {
    for (uint8_t pixel : frame.Pixels) {
        if (pixel > 15)
            return false;
    }
    return true;
}

// What was drawn on a fresh screen: only the screen's bytes changed, and the frame reaches the
// presenter at the next idle call.
std::string CheckDrawn(TSlideScreen& screen, vga::IndexedImage& frame) {
    if (screen.machine.Mode() != vga::kModeGraphics)
        return "drawing a slide leaves the graphics mode";
    if (!slides_test::NothingBeyondTheScreen(screen.machine))
        return "drawing a slide writes beyond the screen";
    frame = screen.machine.Frame();
    if (frame.Width != vga::kScreenWidth || frame.Height != vga::kScreenHeight ||
        !ValidColours(frame))
        return "the frame is not a 640 x 480 picture of 16 colours";
    KeyWaiting();
    if (screen.log.shows == 0 || screen.log.last.Pixels != frame.Pixels)
        return "the presenter is not shown the drawn frame";
    return {};
}

// The records drawn straight, whatever their header says.
std::string DrawRecords(std::string_view slide, vga::IndexedImage& frame) {
    TSlideScreen screen;
    screen.Start();
    DrawSlideRecords(slide);
    return CheckDrawn(screen, frame);
}

// The display's path: the slide found beside the drawing, checked and drawn when it is one.
std::string DrawThroughDisplay(std::string_view slide, vga::IndexedImage& frame) {
    TSlideFiles files(slide);
    TSlideScreen screen;
    const bool isSlide = IsSlideHeader(slide);
    if (SlideAvailable(kDrawing) != isSlide)
        return "a slide is offered when it is none, or not offered when it is one";
    screen.Start();
    if (DrawSlide(kDrawing) != isSlide)
        return "a slide is drawn when it is none, or refused when it is one";
    return CheckDrawn(screen, frame);
}

}  // namespace

// Drawing is most of a run's time: a slide is drawn by the display and by the renderer, what is
// none by the records' reader alone, and each is checked the same way.
std::string DrawSlideBytes(std::span<const uint8_t> bytes) {
    const std::string_view slide(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    vga::IndexedImage drawn;
    if (!IsSlideHeader(slide)) {
        if (std::string problem = DrawRecords(slide, drawn); !problem.empty())
            return problem;
        vga::IndexedImage blank;
        if (std::string problem = DrawThroughDisplay(slide, blank); !problem.empty())
            return problem;
        return RenderSlidePng(slide) ? "what is no slide is rendered" : "";
    }
    if (std::string problem = DrawThroughDisplay(slide, drawn); !problem.empty())
        return problem;
    const std::optional<std::string> png = RenderSlidePng(slide);
    if (!png)
        return "a slide is not rendered";
    if (*png != vga::EncodePng(drawn))
        return "the rendered picture differs from the drawn one";
    return {};
}

}  // namespace fuzz
