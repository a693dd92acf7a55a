#pragma once
// Clipboard text through GDK, callable from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::host {

/// The clipboard's text, or none when it holds no text or there is no display.
[[nodiscard]] std::optional<std::string> read_desktop_clipboard_text();
void write_desktop_clipboard_text(std::string_view text);

}  // namespace ormavel::host
