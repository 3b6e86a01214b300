#include "app/vesk_main.h"

#include "app/drawing_app.h"
#include "catalog/catalog_file.h"
#include "platform/tv/screen.h"

namespace {

// The drawing commands' start-up step.
void InitDrawingCommands() {}

// The printer subsystem's start-up step.
void InitPrinters() {}

}  // namespace

int RunVesk(std::unique_ptr<TDriver> driver) {
    TScreen screen(std::move(driver));
    InitPrinters();
    InitCatalogUnit();
    InitDrawingCommands();
    TDrawingApp app;
    app.Run();
    app.Done();
    return 0;
}
