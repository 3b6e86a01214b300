/*
 * Chooses how graphics frames reach the user and delivers them, as sixel or kitty sequences to the
 * terminal or as PNG files in a directory. The choice has two steps: StartDetection sends the
 * questions a setting needs, and PresenterFromAnswers takes the reply and builds the presenter, or
 * returns nullptr when there is none. Both must get the same setting and knownWithout, because the
 * second works out again whether a reply is due. The terminal presenters share one base that
 * scales the frame, writes it past the driver's own drawing and remembers the window state that
 * Stale compares.
 */
#include "platform/vga/presenter.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/tv/driver.h"
#include "platform/vga/encoders.h"
#include "platform/vga/machine.h"

namespace vga {
namespace {

constexpr int kDetectionTimeoutMs = 500;
// Used when the driver cannot tell the cell's size in pixels.
constexpr TPoint kFallbackCell{8, 16};
// xterm refuses a sixel image beyond its limit whole; 1000 x 1000 unless told otherwise.
constexpr Size2 kSixelLimit{1000, 1000};
constexpr Size2 kKittyLimit{1 << 14, 1 << 14};

// Id 31 comes back in the answer, where KittyOkBefore looks for it. With a=q the terminal only
// tests the image and does not keep it.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Asks for the largest sixel image the terminal accepts; SixelLimitFromReply reads the answer.
constexpr std::string_view kGraphicsLimitQuery = "\x1b[?2;4;0S";
// Every terminal answers the device attributes, and answers in order: once they are in, so is
// whatever answer the queries before them get.
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The black background is set before the erase, so that terminals which erase with the current
// colour leave black around the picture.
constexpr std::string_view kClearToBlack = "\x1b[0;40m\x1b[2J\x1b[H";
constexpr std::string_view kClearToDefault = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kResetAndHome = "\x1b[0m\x1b[H";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes its length from a alone and would run
    // past a shorter b. The casts matter as tolower is undefined for negative chars.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Where a device attributes answer (ESC [ ? digits and semicolons c) starts, and its end.
struct Found {
    size_t begin = std::string_view::npos;
    size_t end = std::string_view::npos;
};

// The closing c tells this answer from others that begin alike: ESC[?62;4c is found, while
// ESC[?2;0;1000;800S stops at the S and the search goes on. An answer cut off before its c counts
// as not found.
Found FindDeviceAttributes(std::string_view reply) {
    for (size_t at = reply.find("\x1b[?"); at != std::string_view::npos;
         at = reply.find("\x1b[?", at + 1)) {
        size_t i = at + 3;
        while (i < reply.size() &&
               (std::isdigit(static_cast<unsigned char>(reply[i])) || reply[i] == ';'))
            ++i;
        if (i < reply.size() && reply[i] == 'c')
            return {at, i + 1};
    }
    return {};
}

// The decimal number at i, 0 when there is none; i ends after its digits.
int ReadNumber(std::string_view text, size_t& i) noexcept {
    constexpr int kAtMost = 1 << 20;
    int value = 0;
    // Capping after each digit keeps the next step within an int, however many digits the reply
    // holds.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(kAtMost, value * 10 + (text[i] - '0'));
    return value;
}

// Looks for a kitty answer that starts before limit and has both the query's id and OK, such as
// i=31;OK; an error message in place of OK does not count. With limit npos the whole reply is
// searched.
bool KittyOkBefore(std::string_view reply, size_t limit) {
    for (size_t at = reply.find("\x1b_G"); at != std::string_view::npos && at < limit;
         at = reply.find("\x1b_G", at + 1)) {
        const size_t end = reply.find("\x1b\\", at);
        const std::string_view body =
            reply.substr(at + 3, end == std::string_view::npos ? end : end - at - 3);
        if (body.find("i=31") != std::string_view::npos &&
            body.find(";OK") != std::string_view::npos)
            return true;
    }
    return false;
}

TPoint CellSize(TDriver& driver) {
    const TPoint cell = driver.CellPixelSize();
    // Both sides must be positive, which also lets callers divide by them.
    return cell.x > 0 && cell.y > 0 ? cell : kFallbackCell;
}

// The part of the window an image may cover: all but the last row, which would scroll.
Size2 ImageArea(TDriver& driver, Size2 limit) {
    const TPoint cell = CellSize(driver);
    const TPoint size = driver.Size();
    // A window of 80 x 25 cells of 8 x 16 leaves 640 x 384 pixels. The lower bound of 1 keeps the
    // area from being empty when the window has one row or reports no size.
    const int width = std::max(1, size.x) * cell.x;
    const int height = std::max(1, size.y - 1) * cell.y;
    return FitFourThree(std::min(width, limit.Width), std::min(height, limit.Height));
}

IndexedImage Fit(const IndexedImage& frame, Size2 size) {
    // A frame that already has the right size goes out untouched, without resampling.
    if (size.Width == frame.Width && size.Height == frame.Height)
        return frame;
    return ScaleImage(frame, size.Width, size.Height);
}

RgbImage Fit(const RgbImage& frame, Size2 size) {
    if (size.Width == frame.Width && size.Height == frame.Height)
        return frame;
    return ScaleImage(frame, size.Width, size.Height);
}

// Shows the frame in the terminal window, scaled to its pixel size.
class TerminalPresenter : public Presenter {
  public:
    // driver: outlives the presenter. textAsText: the terminal's text covers the picture, so
    // a shrunk frame's text can be shown in the terminal's font instead.
    TerminalPresenter(TDriver& driver, Size2 limit, bool textAsText)
        : driver_(driver), limit_(limit), textAsText_(textAsText) {}

    using Presenter::Show;

    // An empty text stands in, so that frames with and without text take the same path.
    void Show(const IndexedImage& frame) override { Show(frame, GraphicsText{}); }
    void Show(const RgbImage& frame) override { Show(frame, GraphicsText{}); }
    void Show(const IndexedImage& frame, const GraphicsText& text) override {
        ShowWithText(frame, text, [this](const IndexedImage& image) { return Encode(image); });
    }
    void Show(const RgbImage& frame, const GraphicsText& text) override {
        ShowWithText(frame, text, [this](const RgbImage& image) { return EncodeRgb(image); });
    }
    // Terminals may drop or move images when the window changes, so any change shows anew;
    // the driver counts a new size of the cell's pixels as a change too.
    bool Stale() override {
        return driver_.Size() != shownIn_ || driver_.ScreenChanges() != shownChanges_;
    }
    // The raw bytes wipe the screen without the driver's drawing code, so the driver is told
    // afterwards that what it last drew no longer holds.
    void Leave() override {
        driver_.WriteRaw(LeaveBytes());
        driver_.Invalidate();
    }

  protected:
    virtual std::string Encode(const IndexedImage& image) = 0;
    // For formats limited to the palette: each pixel becomes the nearest of the 16 standard
    // colours. Presenters that can send full colour override it.
    virtual std::string EncodeRgb(const RgbImage& image) {
        return Encode(ToIndexed(image, StandardPalette()));
    }
    virtual std::string LeaveBytes() { return std::string(kClearToDefault); }

  private:
    // One body for both image types; encode leads back to the matching virtual method. The frame
    // goes out either whole as a picture or, when shrunk, as a picture without its text and the
    // text in terminal cells over it.
    template <typename Image, typename EncodeImage>
    void ShowWithText(const Image& frame, const GraphicsText& text, EncodeImage encode) {
        // Noted before anything is written, so a change of the window during the output still
        // makes the frame stale.
        shownIn_ = driver_.Size();
        shownChanges_ = driver_.ScreenChanges();
        const Size2 area = ImageArea(driver_, limit_);
        const CellRect facts = text.Bounds();
        const bool shrunk = area.Width < frame.Width;
        // Scaling down is what blurs the characters. At full size or larger, or with no text to
        // place, they stay part of the picture.
        if (!textAsText_ || !shrunk || facts.Empty() || !IsTextGrid(frame)) {
            driver_.WriteRaw(encode(Fit(frame, area)));
            return;
        }
        // The characters are taken out of the picture first, or they would show twice, blurred
        // beneath and sharp above.
        std::string bytes = encode(Fit(WithoutText(frame, text), area));
        const TPoint cell = CellSize(driver_);
        // The picture's width in cells: 512 pixels at 8 a cell are 64 columns. The last row is
        // left out here as it is in ImageArea.
        const TextPlace place = PlaceText(facts, area.Width / cell.x, shownIn_.y - 1);
        // Must follow the picture in the output, since the cells written later are the ones that
        // stay visible.
        bytes += EncodeTextCells(text, facts, place.Row, place.Column, shownIn_.x, shownIn_.y - 1);
        bytes += kResetAndHome;
        driver_.WriteRaw(bytes);
    }

    TDriver& driver_;
    Size2 limit_;
    bool textAsText_;
    // The window's size and the driver's change count at the last Show; Stale reports any
    // difference from them.
    TPoint shownIn_;
    unsigned shownChanges_ = 0;
};

class SixelPresenter : public TerminalPresenter {
  public:
    SixelPresenter(TDriver& driver, Size2 limit) : TerminalPresenter(driver, limit, true) {}

  protected:
    std::string Encode(const IndexedImage& image) override {
        // Clearing first removes what a larger earlier picture left, and ends with the cursor at
        // the top left, where the picture begins.
        std::string bytes(kClearToBlack);
        bytes += EncodeSixel(image);
        bytes += kResetAndHome;
        return bytes;
    }
    std::string EncodeRgb(const RgbImage& image) override {
        std::string bytes(kClearToBlack);
        bytes += EncodeSixel(image);
        bytes += kResetAndHome;
        return bytes;
    }
};

class KittyPresenter : public TerminalPresenter {
  public:
    // Kitty draws its images over the text.
    explicit KittyPresenter(TDriver& driver) : TerminalPresenter(driver, kKittyLimit, false) {}

  protected:
    std::string Encode(const IndexedImage& image) override {
        // The old image is deleted before the new one is sent, so that frames do not pile up in
        // the terminal.
        std::string bytes(kKittyDelete);
        bytes += kClearToBlack;
        bytes += EncodeKitty(EncodePng(image, true));
        bytes += kResetAndHome;
        return bytes;
    }
    std::string EncodeRgb(const RgbImage& image) override {
        std::string bytes(kKittyDelete);
        bytes += kClearToBlack;
        bytes += EncodeKitty(EncodePng(image, true));
        bytes += kResetAndHome;
        return bytes;
    }
    // Clearing the text is not relied on to remove the image, so it is deleted explicitly before
    // the program's text screen returns.
    std::string LeaveBytes() override {
        std::string bytes(kKittyDelete);
        bytes += kClearToDefault;
        return bytes;
    }
};

// Each shown screen becomes the next free screen-NNNN.png of the directory.
class PngDirPresenter : public Presenter {
  public:
    explicit PngDirPresenter(std::filesystem::path directory) : directory_(std::move(directory)) {}

    void Show(const IndexedImage& frame) override { Write(EncodePng(frame)); }
    void Show(const RgbImage& frame) override { Write(EncodePng(frame)); }
    std::string Notice() override { return notice_; }

  private:
    void Write(const std::string& png) {
        // The failure message is set first, so each early return leaves the right notice; only a
        // finished rename replaces it.
        notice_ = "Cannot write the picture to " + directory_.string() + " - press a key";
        if (png.empty())
            return;
        std::error_code error;
        std::filesystem::path target;
        // number_ carries on from the last picture and names already taken are passed over: with
        // screen-0001.png present the first picture is screen-0002.png. A failing exists check
        // reads as free and ends the loop.
        do {
            char name[32];
            std::snprintf(name, sizeof name, "screen-%04d.png", ++number_);
            target = directory_ / name;
        } while (std::filesystem::exists(target, error));
        // Written under another name and then renamed, so the final name never shows a
        // half-written picture. Being in the same directory, the rename stays on one file system.
        std::filesystem::path temporary = target;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(png.data(), static_cast<std::streamsize>(png.size()));
            // Brings out write errors such as a full disk before the stream is tested. The end of
            // this block closes the file ahead of the rename.
            out.flush();
            if (!out) {
                out.close();
                std::filesystem::remove(temporary, error);
                return;
            }
        }
        std::filesystem::rename(temporary, target, error);
        if (error) {
            std::filesystem::remove(temporary, error);
            return;
        }
        notice_ = "Picture written to " + target.string() + " - press a key to return";
    }

    std::filesystem::path directory_;
    std::string notice_;
    int number_ = 0;
};

}  // namespace

// The defaults step down from richer forms to plainer ones: full colour to 16 colours, and picture
// with text to picture alone. A presenter that implements only the indexed Show therefore handles
// them all.
void Presenter::Show(const RgbImage& frame) {
    Show(ToIndexed(frame, StandardPalette()));
}

void Presenter::Show(const IndexedImage& frame, const GraphicsText& /*text*/) {
    Show(frame);
}

void Presenter::Show(const RgbImage& frame, const GraphicsText& /*text*/) {
    Show(frame);
}

// Keywords match in any case and an empty value means auto. PNG:/tmp/out gives the directory
// /tmp/out, its case kept; png: with nothing after it is rejected, as is an unknown word.
std::optional<GraphicsSetting> ParseGraphicsSetting(std::string_view value) {
    if (value.empty() || EqualsIgnoringCase(value, "auto"))
        return GraphicsSetting{GraphicsKind::Auto, {}};
    if (EqualsIgnoringCase(value, "sixel"))
        return GraphicsSetting{GraphicsKind::Sixel, {}};
    if (EqualsIgnoringCase(value, "kitty"))
        return GraphicsSetting{GraphicsKind::Kitty, {}};
    if (EqualsIgnoringCase(value, "none"))
        return GraphicsSetting{GraphicsKind::None, {}};
    if (EqualsIgnoringCase(value, "text"))
        return GraphicsSetting{GraphicsKind::Text, {}};
    if (value.size() > 4 && EqualsIgnoringCase(value.substr(0, 4), "png:"))
        return GraphicsSetting{GraphicsKind::PngDir, std::string(value.substr(4))};
    return std::nullopt;
}

// The device attributes question must stay last, since its answer is what ends the wait for the
// reply.
std::string DetectionRequest() {
    std::string request(kKittyQuery);
    request += kGraphicsLimitQuery;
    request += kDeviceAttributesQuery;
    return request;
}

std::string SixelLimitRequest() {
    std::string request(kGraphicsLimitQuery);
    request += kDeviceAttributesQuery;
    return request;
}

// Accepts only an answer with status 0 and two positive numbers: ESC[?2;0;1000;800S gives 1000 x
// 800. Otherwise the search goes on, and with nothing found the caller uses its default limit.
std::optional<Size2> SixelLimitFromReply(std::string_view reply) noexcept {
    constexpr std::string_view kAnswer = "\x1b[?2;0;";
    for (size_t at = reply.find(kAnswer); at != std::string_view::npos;
         at = reply.find(kAnswer, at + 1)) {
        size_t i = at + kAnswer.size();
        const int width = ReadNumber(reply, i);
        // The increment steps over the semicolon so that the height is read next.
        if (i >= reply.size() || reply[i++] != ';')
            continue;
        const int height = ReadNumber(reply, i);
        if (i < reply.size() && reply[i] == 'S' && width > 0 && height > 0)
            return Size2{width, height};
    }
    return std::nullopt;
}

bool DetectionReplyComplete(std::string_view reply) noexcept {
    return FindDeviceAttributes(reply).begin != std::string_view::npos;
}

// Kitty wins when a terminal offers both. Its answer counts only ahead of the device attributes,
// in keeping with the order of the questions.
GraphicsKind KindFromReply(std::string_view reply) noexcept {
    const Found attributes = FindDeviceAttributes(reply);
    if (KittyOkBefore(reply, attributes.begin))
        return GraphicsKind::Kitty;
    if (attributes.begin == std::string_view::npos)
        return GraphicsKind::None;
    // Cuts off the three leading characters and the closing c: ESC[?62;4;22c leaves 62;4;22.
    std::string_view params =
        reply.substr(attributes.begin + 3, attributes.end - attributes.begin - 4);
    while (!params.empty()) {
        const size_t semicolon = params.find(';');
        // Attribute 4 stands for sixel graphics. Whole parameters are compared, so 64 or 42 does
        // not match.
        if (params.substr(0, semicolon) == "4")
            return GraphicsKind::Sixel;
        if (semicolon == std::string_view::npos)
            break;
        params.remove_prefix(semicolon + 1);
    }
    return GraphicsKind::None;
}

std::unique_ptr<Presenter> MakeSixelPresenter(TDriver& driver, std::optional<Size2> limit) {
    return std::make_unique<SixelPresenter>(driver, limit.value_or(kSixelLimit));
}

std::unique_ptr<Presenter> MakeKittyPresenter(TDriver& driver) {
    return std::make_unique<KittyPresenter>(driver);
}

// The result of creating the directory is not looked at, because the checks after it decide.
// Returning nullptr here reports an unusable directory before any picture is shown.
std::unique_ptr<Presenter> MakePngDirPresenter(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory, error) || ::access(directory.c_str(), W_OK) != 0)
        return nullptr;
    return std::make_unique<PngDirPresenter>(directory);
}

namespace {

// What the setting's presenter asks the terminal; empty when nothing.
std::string QuestionsFor(const GraphicsSetting& setting, bool knownWithout) {
    switch (setting.Kind) {
        case GraphicsKind::Auto:
            return knownWithout ? std::string() : DetectionRequest();
        case GraphicsKind::Sixel:
            return SixelLimitRequest();
        case GraphicsKind::Kitty:
            // Nothing of its own; the driver's question about the cell's pixels goes along.
            return std::string(kDeviceAttributesQuery);
        default:
            return {};
    }
}

}  // namespace

// Only sends; the reply is collected later by TakeReply. The request counts as answered once the
// device attributes are in, or ends at the timeout.
void StartDetection(TDriver& driver, const GraphicsSetting& setting, bool knownWithout) {
    const std::string questions = QuestionsFor(setting, knownWithout);
    if (!questions.empty())
        driver.SendQuery(questions, DetectionReplyComplete, kDetectionTimeoutMs);
}

std::unique_ptr<Presenter> PresenterFromAnswers(TDriver& driver, const GraphicsSetting& setting,
                                                bool knownWithout) {
    GraphicsKind kind = setting.Kind;
    std::string reply;
    if (!QuestionsFor(setting, knownWithout).empty()) {
        reply = driver.TakeReply();
        // A terminal that does not know a question may have shown some of it.
        driver.Invalidate();
    }
    // knownWithout matters for auto only: a setting that names sixel or kitty is followed even in
    // such a terminal.
    if (kind == GraphicsKind::Auto)
        kind = knownWithout ? GraphicsKind::None : KindFromReply(reply);
    switch (kind) {
        case GraphicsKind::Sixel:
            // A reply that is empty or lacks the limit gives nullopt, and the presenter falls back
            // to 1000 x 1000.
            return MakeSixelPresenter(driver, SixelLimitFromReply(reply));
        case GraphicsKind::Kitty:
            return MakeKittyPresenter(driver);
        case GraphicsKind::PngDir:
            return MakePngDirPresenter(setting.Directory);
        case GraphicsKind::Text:
            return MakeTextPresenter(driver);
        default:
            return nullptr;
    }
}

// Both steps at once, for callers with nothing to do while the terminal answers.
std::unique_ptr<Presenter> ChoosePresenter(TDriver& driver, const GraphicsSetting& setting,
                                           bool knownWithout) {
    StartDetection(driver, setting, knownWithout);
    return PresenterFromAnswers(driver, setting, knownWithout);
}

namespace {

struct EnvironmentChoice {
    GraphicsSetting Setting;
    bool KnownWithout = false;
};

EnvironmentChoice ChoiceFromEnvironment() {
    const char* value = std::getenv("VESK_GRAPHICS");
    // A value it does not know is taken as auto rather than switching graphics off unasked.
    const GraphicsSetting setting =
        ParseGraphicsSetting(value ? value : "").value_or(GraphicsSetting{});
    const char* tmux = std::getenv("TMUX");
    const char* term = std::getenv("TERM");
    // Inside tmux or on the Linux console, auto asks nothing and goes without graphics. An empty
    // TMUX counts as unset.
    const bool knownWithout = (tmux != nullptr && *tmux != '\0') ||
                              (term != nullptr && std::string_view(term) == "linux");
    return {setting, knownWithout};
}

}  // namespace

std::unique_ptr<Presenter> ChoosePresenterFromEnvironment(TDriver& driver) {
    const EnvironmentChoice choice = ChoiceFromEnvironment();
    return ChoosePresenter(driver, choice.Setting, choice.KnownWithout);
}

// The questions go out now and the answers are taken when the factory is called, which gives the
// terminal time to reply. The environment is read once and kept by value, so both steps see the
// same choice. The driver is held by reference and must outlive the factory.
std::function<std::unique_ptr<Presenter>()> EnvironmentPresenterFactory(TDriver& driver) {
    const EnvironmentChoice choice = ChoiceFromEnvironment();
    StartDetection(driver, choice.Setting, choice.KnownWithout);
    return [&driver, choice] {
        return PresenterFromAnswers(driver, choice.Setting, choice.KnownWithout);
    };
}

}  // namespace vga
