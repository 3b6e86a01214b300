#include "slides/slide_view.h"

#include <algorithm>
#include <string>

#include "catalogue/drawing.h"
#include "catalogue/drawing_kind.h"
#include "platform/tv/frame.h"
#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "slides/slide.h"
#include "slides/vga_screen.h"

namespace {

constexpr uint8_t kGraphicsMode = 0x12;
constexpr uint8_t kColourTextMode = 0x03;
constexpr size_t kTitleLimit = 80;

// The mode switch has cleared the text screen; it stays blank until views redraw it.
void BlankTextScreen() {
    if (TScreen* screen = TScreen::Instance) {
        auto& cells = screen->Buffer().Cells();
        std::fill(cells.begin(), cells.end(), TScreenCell{});
    }
}

// Copies saved over screen where both have the cell.
void PutBack(const TScreenBuffer& saved, TScreenBuffer& screen) {
    if (saved.Size() == screen.Size()) {
        screen = saved;
        return;
    }
    const int width = std::min(saved.Width(), screen.Width());
    const int height = std::min(saved.Height(), screen.Height());
    for (int y = 0; y < height; ++y)
        std::copy_n(saved.Row(y), width, screen.Row(y));
}

// The rows of the facts' box: its six lines of facts (the first, then every step), the line
// that asks for a key, and the box's bottom.
struct FactsRows {
    int First;
    int Step;
    int Press;
    int Bottom;
};
// Over a slide, as the DOS program had it; beside a preview, without the empty rows between.
constexpr FactsRows kOverSlide{2, 2, 14, 15};
constexpr FactsRows kBesidePreview{1, 1, 7, 8};

void DrawFacts(const TDrawing& d, FactsRows rows) {
    const FarPointer font = GetRomFont();
    DrawDoubleFrame(0, 10, static_cast<uint8_t>(rows.Bottom), 70, font);
    const std::string path = d.FullPath().substr(0, kTitleLimit);
    DrawGraphText(0, 39 - static_cast<int>(path.size()) / 2, kGreenOnBlack, font, " " + path + " ");
    const auto row = [&rows](int line) { return rows.First + line * rows.Step; };
    DrawGraphText(row(0), 15, kBlueOnBlack, font, "Number:   " + std::to_string(d.Number));
    DrawGraphText(row(0), 32, kBlueOnBlack, font, std::string(KindText(d.Kind)));
    DrawGraphText(row(0), 43, kBlueOnBlack, font, "Size: " + std::to_string(d.Size) + " bytes");
    DrawGraphText(row(1), 15, kBlueOnBlack, font,
                  "Created:  " + std::string(d.Created.Str()) +
                      "   Last updated:  " + std::string(d.Updated.Str()));
    DrawGraphText(row(2), 15, kBlueOnBlack, font, "Client:   " + std::string(d.Client()));
    DrawGraphText(row(3), 15, kBlueOnBlack, font, "Product:  " + std::string(d.Product()));
    DrawGraphText(row(4), 15, kBlueOnBlack, font, "Salesman: " + std::string(d.Salesman()));
    DrawGraphText(row(5), 15, kBlueOnBlack, font, "Comments: " + std::string(d.Comments()));
    DrawGraphText(rows.Press, 28, kGreenOnBlack, font, "Press a key to continue");
}

}  // namespace

void DrawDrawingFacts(const TDrawing& d) {
    DrawFacts(d, kOverSlide);
}

void DrawPreviewFacts(const TDrawing& d) {
    DrawFacts(d, kBesidePreview);
}

TSlideView::TSlideView(const TDrawing& drawing, std::optional<vga::RgbImage> preview)
    : TDialog(TRect(0, 0, 1, 1), ""), Drawing(&drawing), preview_(std::move(preview)) {
    // Nothing of the dialog itself may show on the screen the graphics leave blank.
    State &= static_cast<uint16_t>(~sfShadow);
    Frame->Hide();
    if (TScreen* screen = TScreen::Instance)
        savedScreen_ = screen->Buffer();
}

TSlideView::~TSlideView() {
    if (TScreen* screen = TScreen::Instance; screen != nullptr && savedScreen_)
        PutBack(*savedScreen_, screen->Buffer());
}

void TSlideView::Draw() {
    // Shown once, when the modal run starts; a later redraw (a resized screen while the
    // closing key is awaited) leaves the blank screen as it is.
    if (shown_)
        return;
    shown_ = true;
    if (!VgaPresent()) {  // nothing would ever end the key wait
        EndWithoutKey();
        return;
    }
    SetVideoMode(kGraphicsMode);
    const bool preview = preview_.has_value();
    if (preview) {
        SetPicture(std::move(*preview_));
        DrawPreviewFacts(*Drawing);
    } else {
        DrawDrawingFacts(*Drawing);
    }
    const bool drawn = preview || DrawSlide(Drawing->FullPath());
    if (drawn) {
        // A request to end the program is a key press too: it must not wait on the slide.
        while (!KeyWaiting() && TProgram::LeaveRequested() == TLeaveRequest::None) {
        }
    }
    SetVideoMode(kColourTextMode);
    BlankTextScreen();
    if (!drawn)
        EndWithoutKey();
}

void TSlideView::EndWithoutKey() {
    slideFailed_ = true;
    // The modal run has not begun yet (Draw runs as the view is shown), so the end is queued.
    TEvent cancel;
    cancel.What = evCommand;
    cancel.Message.Command = cmCancel;
    PutEvent(cancel);
}

void TSlideView::HandleEvent(TEvent& event) {
    if (event.What == evKeyDown) {
        event.What = evCommand;
        event.Message.Command = cmClose;
        event.Message.InfoPtr = nullptr;
    }
    TDialog::HandleEvent(event);
}
