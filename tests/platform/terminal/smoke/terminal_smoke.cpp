// Opens the terminal driver, draws a framed screen and shows what each event decodes to, so a
// test in tmux can type at it and read the pane. Alt-X ends it; F3 asks for the device
// attributes, F4 for the cell size, F5 waits a moment and tells whether a key is pending.
// Arguments: a file to write the process id into, and "--crash=abort" or "--crash=fault" to make F9
// crash, to check that a crash gives the terminal back too. F6 hands the terminal to a shell
// command that notes its settings into "handed", then takes it back. F7 waits for a key as a
// picture does, telling the size and the wake-ups meanwhile.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/terminal_driver.h"
#include "text/printable.h"

namespace {

void Text(TScreenBuffer& screen, int x, int y, std::string_view text, uint8_t attr) {
    for (char c : text) {
        if (x >= 0 && x < screen.Width() && y >= 0 && y < screen.Height())
            screen.At(x, y) = {static_cast<uint8_t>(c), attr};
        ++x;
    }
}

void Frame(TScreenBuffer& screen) {
    const int w = screen.Width();
    const int h = std::min(screen.Height(), 12);
    if (w < 2 || h < 2)
        return;
    for (int x = 1; x < w - 1; ++x) {
        screen.At(x, 0) = {0xCD, 0x1F};
        screen.At(x, h - 1) = {0xCD, 0x1F};
    }
    for (int y = 1; y < h - 1; ++y) {
        screen.At(0, y) = {0xBA, 0x1F};
        screen.At(w - 1, y) = {0xBA, 0x1F};
    }
    screen.At(0, 0) = {0xC9, 0x1F};
    screen.At(w - 1, 0) = {0xBB, 0x1F};
    screen.At(0, h - 1) = {0xC8, 0x1F};
    screen.At(w - 1, h - 1) = {0xBC, 0x1F};
}

void Draw(TScreenBuffer& screen, const std::string& last, const std::string& probe, TPoint size) {
    screen.Resize(size.x, size.y);
    for (auto& cell : screen.Cells())
        cell = {' ', 0x17};
    Frame(screen);
    Text(screen, 2, 1, "VESK terminal smoke", 0x1E);
    Text(screen, 2, 2, "Keys show their codes; Alt-X ends", 0x17);
    Text(screen, 2, 3, "Shades \xB0\xB1\xB2 arrows \x18\x19 plus-minus \xF1 face \x01", 0x17);
    char sizeText[32];
    std::snprintf(sizeText, sizeof sizeText, "Size %dx%d", size.x, size.y);
    Text(screen, 2, 4, sizeText, 0x17);
    Text(screen, 2, 6, "Last: " + last, 0x1F);
    Text(screen, 2, 10, probe, 0x17);
    for (int i = 0; i < 16; ++i)
        Text(screen, 2 + i, 8, "\xDB", static_cast<uint8_t>(i));
}

std::string Describe(const TEvent& event) {
    char text[64] = "";
    if (event.What == evKeyDown)
        std::snprintf(text, sizeof text, "Key %04X", event.KeyDown.KeyCode);
    else if (event.What == evMouseDown)
        std::snprintf(text, sizeof text, "Down %d,%d %d", event.Mouse.Where.x, event.Mouse.Where.y,
                      event.Mouse.Buttons);
    else if (event.What == evMouseUp)
        std::snprintf(text, sizeof text, "Up %d,%d", event.Mouse.Where.x, event.Mouse.Where.y);
    else if (event.What == evMouseMove)
        std::snprintf(text, sizeof text, "Move %d,%d %d", event.Mouse.Where.x, event.Mouse.Where.y,
                      event.Mouse.Buttons);
    else if (event.What == evCommand)
        std::snprintf(text, sizeof text, "Command %u", event.Message.Command);
    return text;
}

[[noreturn]] void Crash(const std::string& how) {
    if (how == "fault") {
        // A real page fault: a write to memory mapped read-only.
        void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
    }
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    std::string crash;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--crash=", 8) == 0) {
            crash = argv[i] + 8;
        } else if (FILE* file = std::fopen(argv[i], "w")) {
            std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
            std::fclose(file);
        }
    }
    std::string error;
    auto driver = TTerminalDriver::Open(error);
    if (!driver) {
        std::fprintf(stderr, "terminal_smoke: %s\n", error.c_str());
        return 2;
    }
    TScreenBuffer screen;
    std::string last = "none";
    std::string probe;
    for (;;) {
        Draw(screen, last, probe, driver->Size());
        driver->Flush(screen, {8 + static_cast<int>(last.size()), 6}, true);
        TEvent event;
        if (driver->LeaveRequested() != TLeaveRequest::None)
            break;
        if (!driver->WaitEvent(event, 1000))
            continue;
        if (event.What == evKeyDown && event.KeyDown.KeyCode == kbAltX)
            break;
        if (!crash.empty() && event.What == evKeyDown && event.KeyDown.KeyCode == kbF9)
            Crash(crash);
        last = Describe(event);
        if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF3) {
            const std::string reply = driver->Query(
                "\x1b[c", [](std::string_view r) { return r.back() == 'c'; }, 1000);
            probe = "Reply " + Printable(reply);
        } else if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF4) {
            const TPoint cell = driver->CellPixelSize();
            probe = "Cell " + std::to_string(cell.x) + "x" + std::to_string(cell.y);
        } else if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF6) {
            driver->Suspend();
            const int status = std::system("stty -a > handed");
            driver->Resume();
            probe = "Handed back " + std::to_string(status);
        } else if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF7) {
            const uint64_t wakeups = driver->Wakeups();
            while (!driver->KeyPending()) {
                const TPoint size = driver->Size();
                probe = "Waiting " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                        " wakeups " + std::to_string(driver->Wakeups() - wakeups);
                Draw(screen, last, probe, size);
                driver->Flush(screen, {0, 0}, false);
                driver->WaitInput(driver->IdleWaitMs());
            }
            probe = "Waited";
        } else if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF5) {
            ::usleep(300 * 1000);
            probe = driver->KeyPending() ? "Pending yes" : "Pending no";
        }
    }
    driver.reset();
    const int signal = TTerminalDriver::LeaveSignal();
    return signal != 0 ? 128 + signal : 0;
}
