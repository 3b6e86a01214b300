#include "app/vesk_main.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/drawing_app.h"
#include "platform/dos/file_system.h"
#include "platform/tv/screen.h"
#include "platform/vga/machine.h"
#include "platform/vga/presenter.h"
#include "printers/printer_unit.h"
#include "program/banner.h"
#include "settings_store/settings_file.h"
#include "slides/dos_file_reader.h"
#include "slides/preview_screen.h"
#include "slides/slide.h"
#include "text/cp437.h"

namespace {

// Slides and previews are read through the DOS drives, like the drawings they belong to, for
// the run only.
class SlideReaderScope {
  public:
    SlideReaderScope() {
        SetSlideFileReader(ReadDosFile);
        SetPreviewSourceOpener(OpenDosSource);
    }
    ~SlideReaderScope() {
        SetSlideFileReader({});
        SetPreviewSourceOpener({});
    }
    SlideReaderScope(const SlideReaderScope&) = delete;
    SlideReaderScope& operator=(const SlideReaderScope&) = delete;
};

// What could not be saved when nobody could be asked; empty when all was saved.
std::string RunOnScreen(std::unique_ptr<TDriver> driver) {
    TScreen screen(std::move(driver));
    // The terminal is asked about its graphics now, before the first screen; its answers come in
    // with the input meanwhile and choose the graphics screen when a slide is first wanted.
    vga::Machine machine(&screen.Driver(), vga::EnvironmentPresenterFactory(screen.Driver()));
    vga::MachineScope machineScope(machine);
    SlideReaderScope slideReader;
    std::vector<std::string> messages = dos::FileSystem::Instance().Warnings();
    if (std::string printers = InitPrinterUnit(); !printers.empty())
        messages.push_back(printers);
    InitSettingsStore();
    TDrawingApp app;
    machine.SetIdleWork([&app](std::string_view notice) { app.ShowPictureNotice(notice); });
    app.ShowMessages(messages);
    app.Run();
    machine.SetIdleWork({});
    return app.Done();
}

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    bool help = false;
    bool version = false;
    bool terminal = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument == "--terminal")
            terminal = true;
        else if (argument.starts_with('-'))
            return {TCommand::Wrong, "unknown option '" + std::string(argument) + "'"};
        else
            return {TCommand::Wrong, "unexpected argument '" + std::string(argument) + "'"};
    }
    if (help)
        return {TCommand::Help, {}};
    if (version)
        return {TCommand::Version, {}};
    return {terminal ? TCommand::Terminal : TCommand::Run, {}};
}

std::string UsageText() {
    return "Usage: vesk [--help | --version | --terminal]\n"
           "A catalogue of CAD drawings for text terminals. Run it in the directory that holds\n"
           "the catalogue (vesk.dat), or is to hold it.\n"
           "\n"
           "  -h, --help    show this help and exit\n"
           "  --version     show the version and exit\n"
           "  --terminal    report what VESK finds out about the terminal and what it chooses\n"
           "                (colours, graphics, Alt, ...), for a bug report, and exit\n"
           "\n"
           "Environment: VESK_DRIVES, VESK_GRAPHICS, VESK_COLORS, VESK_ALT, VESK_PRINT_COMMAND,\n"
           "KAVELOR. The manual page, vesk(1), tells the keys, the files and the tools.\n";
}

std::string VersionText() {
    return std::string(BannerText) + "\n";
}

int RunVesk(std::unique_ptr<TDriver> driver) {
    const std::string unsaved = RunOnScreen(std::move(driver));
    if (unsaved.empty())
        return 0;
    // The screen is given back by now, so this is seen where the program was started.
    std::fprintf(stderr, "vesk: %s\n", Cp437ToUtf8(unsaved, false).c_str());
    return 1;
}
