#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs a program in a detached tmux pane of a private tmux server, types into it and reads the
// pane back as text, as a user at a terminal would see it.
class TmuxSession {
  public:
    struct Options {
        std::filesystem::path WorkDir;
        std::vector<std::string> Environment;  // NAME=value pairs added to the program's
        int Width = 80;
        int Height = 25;
    };

    TmuxSession(const std::string& command, const Options& options);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("F10", "M-x", "Enter", "Escape", "Tab") or literal text.
    void SendKeys(const std::string& keys);
    void SendText(const std::string& text);
    // Raw bytes as if typed (mouse reports, escape sequences).
    void SendRaw(const std::string& bytes);
    // An SGR mouse click (press and release) at the 0-based cell x, y with the given button (0
    // left, 2 right).
    void Click(int x, int y, int button = 0);

    std::string Screen() const;  // the visible pane, one line per row
    std::vector<std::string> Rows() const;

    // Waits until the pane satisfies the predicate or the time runs out; returns the last screen.
    bool WaitFor(const std::function<bool(const std::string&)>& predicate, std::string& screen,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool WaitForText(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Whether the program in the pane has ended (the pane stays, showing its last screen).
    bool Ended() const;
    bool WaitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Gives the window another size, as a user dragging its edge does.
    void Resize(int width, int height);

    // The process id of the command the pane runs, 0 when there is none.
    int PanePid() const;
    // Closes the terminal under the program, as closing its window does: the pane's processes
    // get the hang-up.
    void CloseTerminal();

  private:
    std::string Tmux(const std::string& arguments) const;

    std::string socket_;
    std::string target_;
};
