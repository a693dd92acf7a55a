#pragma once
// The app icon: the default one or "phoenix", chosen by the page and shown on every window. The
// choice is shown again a few times after it is made, since a desktop may still be placing the
// window, and each choice and showing goes to a small diagnostic log.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/window_host.h"

namespace ormavel::host::app_icon {

/// True exactly for the seven characters "phoenix"; any other text picks the default icon.
[[nodiscard]] bool is_phoenix(std::string_view kind);
/// The icon's name in the icon theme (the desktop entry names the default one).
[[nodiscard]] std::string_view icon_name(bool phoenix);

/// Ormavel-icon.log in $XDG_STATE_HOME/ormavel (else ~/.local/state/ormavel); none without either.
[[nodiscard]] std::optional<std::filesystem::path> log_file();
/// Appends "SECONDS MESSAGE" as one line when the log's folder exists (it is never made); a
/// failure is dropped.
void log(std::string_view message);
/// The log line for one showing: "適用 {label} / 反映後の大きさ {W × H or None}".
[[nodiscard]] std::string shown_message(bool phoenix, const ShownIcon& shown);

/// When a choice is shown again after it is made (counted from the choice).
inline constexpr std::chrono::milliseconds kShownAgainAfter[] = {std::chrono::milliseconds(400),
                                                                std::chrono::milliseconds(1900)};
/// When start-up shows the icon again.
inline constexpr std::chrono::milliseconds kShownAgainAtStart{1200};

/// The page's choice: kept, logged, and shown now and at kShownAgainAfter. Main thread.
void choose(std::string_view kind, WindowHost& windows);
/// Shows the chosen icon on every window and logs it. Main thread.
void show(WindowHost& windows);
/// Start-up: shows the icon now and at kShownAgainAtStart. Main thread.
void show_at_start(WindowHost& windows);

}  // namespace ormavel::host::app_icon
