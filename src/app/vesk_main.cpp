#include "app/vesk_main.h"

#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog_file.h"
#include "platform/dos/file_system.h"
#include "platform/tv/screen.h"
#include "printers/printer_store.h"

namespace {

// The drawing commands' start-up step.
void InitDrawingCommands() {}

}  // namespace

int RunVesk(std::unique_ptr<TDriver> driver) {
    TScreen screen(std::move(driver));
    std::vector<std::string> messages = dos::FileSystem::Instance().Warnings();
    if (std::string printers = InitPrinterUnit(); !printers.empty()) messages.push_back(printers);
    InitCatalogUnit();
    InitDrawingCommands();
    TDrawingApp app;
    app.ShowMessages(messages);
    app.Run();
    app.Done();
    return 0;
}
