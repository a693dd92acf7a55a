#pragma once
// Clipboard text through GDK, callable from any thread.
#include <string_view>

#include "host/window_host.h"

namespace ormavel::host {

/// done gets the text, or none when the clipboard holds no text or there is no display; it runs
/// later on the main loop, so a read never waits inside the caller (the owner may be another program).
void read_desktop_clipboard_text(Clipboard which, ClipboardTextReady done);
void write_desktop_clipboard_text(Clipboard which, std::string_view text);

}  // namespace ormavel::host
