#pragma once
// What the page and remote access do to a running session: write, resize, kill; and the ending
// of sessions whose window closed or whose output ended.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pty/failure.h"
#include "pty/pty_manager.h"

namespace ormavel::pty {

namespace io {

/// pty_write: data is padded standard base64 of the bytes.
[[nodiscard]] Failure pty_write(PtyManager& manager, std::uint32_t id, std::string_view data);
/// Writes the bytes into the session without waiting for a full terminal.
[[nodiscard]] Failure write_bytes(PtyManager& manager, std::uint32_t id, std::span<const std::uint8_t> bytes);

[[nodiscard]] Failure pty_resize(PtyManager& manager, std::uint32_t id, std::uint16_t rows, std::uint16_t cols);
/// Resizes the session's terminal without telling remote access.
[[nodiscard]] Failure resize_raw(PtyManager& manager, std::uint32_t id, std::uint16_t rows, std::uint16_t cols);

/// Removes the session and ends its shell; an unknown id is not a failure.
[[nodiscard]] Failure pty_kill(PtyManager& manager, std::uint32_t id);
/// The profile whose log takes the session's output still waiting and later; "": no log.
[[nodiscard]] Failure pty_set_log_name(PtyManager& manager, std::uint32_t id, std::string name);

}  // namespace io

/// Ends a session already removed from the table: its shell is ended and waited for on a thread
/// of its own (child_waiter), which then drops the session.
void kill_and_reap(PtyManager& manager, std::shared_ptr<PtySession> session);

/// Ends every direct session of the window.
void kill_for_window(PtyManager& manager, std::string_view window_label);

/// Ends the direct sessions that one page instance of the window owns.
void kill_for_page(PtyManager& manager, std::string_view window_label, std::string_view page);

/// After a session's output ended: collects its shell's exit status once the shell has ended,
/// trying for about 3 s. The session stays in the table.
void reap(PtyManager& manager, std::uint32_t id);

/// After the end and the reaping: the entry stays, but its terminal and descriptors are let go.
void release_terminal(PtyManager& manager, std::uint32_t id);

/// The window's page has parsed this many more bytes of the session's output; a session of
/// another window, or an unknown one, is left alone.
void grant_output(PtyManager& manager, std::string_view window_label, std::uint32_t id, std::uint64_t bytes);

}  // namespace ormavel::pty
