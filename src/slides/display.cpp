#include "slides/display.h"

#include <memory>

#include "catalogue/catalogue.h"
#include "drawings/chooser.h"
#include "drawings/info_dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "slides/preview_screen.h"
#include "slides/slide.h"
#include "slides/slide_view.h"

namespace {

void ShowInfoDialog(const TDrawing& drawing) {
    if (TProgram::DeskTop == nullptr)
        return;
    std::unique_ptr<TDialog> dialog = NewInfoDialog(drawing.FullPath());
    FillInfoDialog(*dialog, drawing);
    TProgram::DeskTop->ExecView(dialog.get());
}

// Whether the slide (or the preview screen, when given) was shown; false when it failed once
// in graphics.
bool ShowSlide(const TDrawing& drawing, std::optional<vga::RgbImage> preview = {}) {
    HideMouse();
    auto view = std::make_unique<TSlideView>(drawing, std::move(preview));
    TProgram::DeskTop->ExecView(view.get());
    const bool shown = !view->SlideFailed();
    view.reset();
    if (TProgram::Application != nullptr)
        TProgram::Application->Redraw();
    ShowMouse();
    return shown;
}

}  // namespace

void ShowDrawing(const TDrawing& drawing) {
    if (TProgram::DeskTop == nullptr)
        return;
    if (SlideAvailable(drawing.FullPath()) && ShowSlide(drawing))
        return;
    if (auto preview = DrawingPreviewScreen(drawing.FullPath());
        preview && ShowSlide(drawing, std::move(*preview)))
        return;
    ShowInfoDialog(drawing);
}

void DisplayDrawingLoop(const DrawingChooser& choose) {
    int16_t index = choose(0);
    while (index != -1) {
        const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
        const TDrawing* drawing = drawings != nullptr ? drawings->At(index) : nullptr;
        if (drawing == nullptr)
            return;  // not an entry: nothing to show, and nothing to come back to
        ShowDrawing(*drawing);
        index = choose(index);
    }
}

void DisplayDrawing() {
    DisplayDrawingLoop(ChooseDrawing);
}
