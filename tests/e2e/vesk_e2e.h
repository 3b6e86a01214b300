#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"
#include "support/stored_records.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "tmux_session.h"

// What the end-to-end tests share: the built vesk in tmux, and the files around it.

inline bool HaveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// vesk started in dir, which is its home and so drive C:'s root, inside a shell that says when
// it ended ("vesk-ended-STATUS"); environment adds to or overrides the defaults. before is put
// in front of the program in the shell's command line ("ulimit -f 32; ", "setpriv ... ").
inline std::unique_ptr<TmuxSession> StartVesk(const TTempDir& dir,
                                              const std::vector<std::string>& environment = {},
                                              int width = 80, int height = 25,
                                              const std::string& before = {}) {
    TmuxSession::Options options;
    options.WorkDir = dir.Path();
    options.Width = width;
    options.Height = height;
    options.Environment = {"HOME=" + dir.Path().string(),
                           "TERM=xterm-256color",
                           "VESK_GRAPHICS=none",
                           "LC_ALL=",
                           "LC_CTYPE=",
                           "LANG=C.UTF-8"};
    options.Environment.insert(options.Environment.end(), environment.begin(), environment.end());
    return std::make_unique<TmuxSession>(
        "sh -c '" + before + std::string(VESK_BINARY) + "; echo vesk-ended-$?; sleep 30'", options);
}

// The screen's text as one line of words: frames, shadows and the desktop become blanks, so a
// message a box wraps reads as written.
inline std::string Flowing(const std::string& screen) {
    std::string text;
    for (const char c : screen) {
        const bool blank = c == '\n' || c == ' ' || (static_cast<unsigned char>(c) & 0x80) != 0;
        if (!blank)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    return text;
}

// Waits until the screen's words (Flowing) hold text; screen takes the last screen seen.
inline bool WaitForWords(const TmuxSession& session, const std::string& text, std::string& screen,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return session.WaitFor(
        [&](const std::string& s) { return Flowing(s).find(text) != std::string::npos; }, screen,
        limit);
}
inline bool WaitForWords(const TmuxSession& session, const std::string& text,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string screen;
    return WaitForWords(session, text, screen, limit);
}

// Drawings > Remove a drawing: the chooser's first drawing, the removal confirmed and its notice
// closed; count is what the status line shows after.
inline void RemoveFirstDrawing(TmuxSession& vesk, const std::string& count) {
    vesk.SendKeys("M-d");
    ASSERT_TRUE(vesk.WaitForText("Remove a drawing")) << vesk.Screen();
    vesk.SendKeys("r");
    ASSERT_TRUE(vesk.WaitForText("Choose")) << vesk.Screen();
    vesk.SendKeys("Enter");
    ASSERT_TRUE(vesk.WaitForText("Do you really want to delete")) << vesk.Screen();
    vesk.SendKeys("Enter");
    ASSERT_TRUE(vesk.WaitForText("is now deleted")) << vesk.Screen();
    vesk.SendKeys("Enter");
    ASSERT_TRUE(vesk.WaitForText(count)) << vesk.Screen();
}

// Drawings > Add a drawing: picks the nth file of the list, once first is shown in it, types
// the client and confirms; count is what the status line shows after.
inline void AddThroughPicker(TmuxSession& vesk, int nth, const std::string& first,
                             const std::string& client, const std::string& count) {
    vesk.SendKeys("M-d");
    ASSERT_TRUE(vesk.WaitForText("Add a drawing")) << vesk.Screen();
    vesk.SendKeys("a");
    ASSERT_TRUE(vesk.WaitForText(first)) << vesk.Screen();
    for (int i = 0; i < nth; ++i)
        vesk.SendKeys("Down");
    vesk.SendKeys("Enter");
    ASSERT_TRUE(vesk.WaitForText("Salesman")) << vesk.Screen();
    vesk.SendText(client);
    vesk.SendKeys("M-o");
    ASSERT_TRUE(vesk.WaitForText(count)) << vesk.Screen();
}

// Reports > Show by (letter), the output outputDowns lines below the screen (1 the printer, 2
// a file): stops once the range dialog is open on its defaults, for the caller to confirm.
inline void OpenReportRange(TmuxSession& vesk, const std::string& letter, int outputDowns = 0) {
    vesk.SendKeys("M-r");
    ASSERT_TRUE(vesk.WaitForText("Show by Client")) << vesk.Screen();
    vesk.SendKeys(letter);
    ASSERT_TRUE(vesk.WaitForText("Choose output")) << vesk.Screen();
    for (int i = 0; i < outputDowns; ++i)
        vesk.SendKeys("Down");
    vesk.SendKeys("Enter");
    ASSERT_TRUE(vesk.WaitForText("Get Range")) << vesk.Screen();
}

// vesk itself: the child of the shell the pane runs.
inline int VeskPid(const TmuxSession& session) {
    const std::string shell = std::to_string(session.PanePid());
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

inline bool WaitUntilGone(int pid, std::chrono::seconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ProcessRunning(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A settings file whose Program setting is program.
inline std::string SettingsWithProgram(const std::string& program) {
    const std::vector<uint8_t> bytes = SettingsFileBytes({"*.DWG", program, "Epson", "5"});
    return {bytes.begin(), bytes.end()};
}

// The one drawing C:\PLAN.DWG, of 12345 bytes, with its facts filled in, and its slide: a real
// one of the test data, named in lower case (the drives find it without regard to case).
inline void WriteOneDrawingWithSlide(const TTempDir& dir, const std::string& slide) {
    dir.Write("vesk.dat", CatalogueBytes({PlanDrawing()}));
    std::filesystem::copy_file(TestData("slides/" + slide), dir.Path() / "plan.sld");
}

// A real slide of the repository's test data.
inline std::filesystem::path RealSlide() {
    return TestData("slides/slide_kz.sld");
}
