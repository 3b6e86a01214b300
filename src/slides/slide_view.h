#pragma once

#include <optional>

#include "platform/tv/dialog.h"
#include "platform/tv/screen_buffer.h"
#include "platform/vga/image.h"

class TDrawing;

// The drawing's facts in a double frame at the top of the graphics screen, over which its
// slide is then drawn. Leaves colour 2 as the drawing colour.
void DrawDrawingFacts(const TDrawing& drawing);
// The same facts without the empty rows between them (rows 0 to 8), for a presenter to show
// beside the drawing's preview.
void DrawPreviewFacts(const TDrawing& drawing);

// A drawing's slide shown full-screen in graphics, run modally on the desktop: its Draw switches
// to graphics, draws the facts and the slide (or the facts beside the preview it was given),
// waits for a key (left in the queue) and switches
// back, leaving a blank text screen; that key then closes the view. The text screen is saved
// at construction and put back at destruction.
//
// The text screen is saved whole whatever its size; it is put back where the screen still has
// the same cells (a screen resized meanwhile is redrawn by the caller anyway).
class TSlideView : public TDialog {
  public:
    // drawing: not owned; outlives the view.
    // preview: the drawing's preview, shown in place of the slide, when given.
    explicit TSlideView(const TDrawing& drawing, std::optional<vga::RgbImage> preview = {});
    ~TSlideView() override;

    void Draw() override;
    void HandleEvent(TEvent& event) override;

    // The slide could not be drawn after all (gone or changed since it was found, or no
    // graphics screen): the view ended without a key and the caller shows the facts otherwise.
    bool SlideFailed() const noexcept { return slideFailed_; }

    const TDrawing* Drawing;  // not owned; outlives the view

  private:
    void EndWithoutKey();

    std::optional<TScreenBuffer> savedScreen_;
    std::optional<vga::RgbImage> preview_;
    bool shown_ = false;
    bool slideFailed_ = false;
};
