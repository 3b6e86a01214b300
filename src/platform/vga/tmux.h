#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vga {

// bytes wrapped for tmux to pass through to the terminal outside it (where its option
// allow-passthrough is on): ESC P tmux ; the bytes with every ESC doubled ESC \.
std::string WrapForTmux(std::string_view bytes);

// The program's pane as tmux has it: where it lies in the outer terminal's window, and whether
// it is in sight (its window the current one of an attached session).
struct TmuxPane {
    int Top = 0;
    int Left = 0;
    bool Visible = true;
    friend constexpr bool operator==(TmuxPane, TmuxPane) = default;
};
// Asks the tmux of TMUX about the pane of TMUX_PANE (tmux display-message), waiting at most a
// fifth of a second; nullopt when it cannot say.
std::optional<TmuxPane> AskTmuxPane();
// The pane from tmux's answer to the format "#{pane_top} #{pane_left} #{window_active}
// #{session_attached}"; nullopt for anything else.
std::optional<TmuxPane> TmuxPaneFromAnswer(std::string_view answer) noexcept;

}  // namespace vga
