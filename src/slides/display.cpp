#include "slides/display.h"

#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "drawings/chooser.h"
#include "drawings/info_dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "platform/tv/statusline.h"
#include "platform/vga/presenter.h"
#include "slides/preview_screen.h"
#include "slides/slide.h"
#include "slides/slide_view.h"
#include "slides/vga_screen.h"

namespace {

// While it lives, the status line shows text beside the entries of the help context.
class StatusNote {
  public:
    StatusNote(uint16_t helpCtx, const std::string& text) {
        TStatusLine* line = TProgram::StatusLine;
        if (line == nullptr || text.empty())
            return;
        std::vector<TStatusItem> items;
        for (const TStatusDef& def : line->Defs) {
            if (helpCtx >= def.Min && helpCtx <= def.Max) {
                items = def.Items;
                break;
            }
        }
        items.emplace_back(text, 0, 0);
        line->Defs.insert(line->Defs.begin(), TStatusDef(helpCtx, helpCtx, std::move(items)));
        line_ = line;
    }
    ~StatusNote() {
        if (line_ == nullptr || line_ != TProgram::StatusLine)
            return;
        line_->Defs.erase(line_->Defs.begin());
        line_->DrawView();
    }
    StatusNote(const StatusNote&) = delete;
    StatusNote& operator=(const StatusNote&) = delete;

  private:
    TStatusLine* line_ = nullptr;  // not owned; the program's
};

void ShowInfoDialog(const TDrawing& drawing) {
    if (TProgram::DeskTop == nullptr)
        return;
    std::unique_ptr<TDialog> dialog = NewInfoDialog(drawing.FullPath());
    FillInfoDialog(*dialog, drawing);
    // Where a picture was asked for and cannot be shown, the status line says why.
    const std::string why = VgaPresent() ? std::string() : vga::ChosenGraphics().Why;
    StatusNote note(dialog->HelpCtx, why);
    TProgram::DeskTop->ExecView(dialog.get());
}

// Whether the slide (or the preview screen, when given) was shown; false when it failed once
// in graphics.
bool ShowSlide(const TDrawing& drawing, std::optional<vga::RgbImage> preview = {}) {
    HideMouse();
    auto view = std::make_unique<TSlideView>(drawing, std::move(preview));
    TProgram::DeskTop->ExecView(view.get());
    // The flag lives in the view, so it is read before the reset. The reset comes before the
    // redraw because the view's destructor copies the saved text screen back into the buffer.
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
    if (auto preview = DrawingPreview(drawing.FullPath());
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
