#pragma once
// The text a pane names its session by ("w1t2p3:UUID") and the key taken from it.
#include <string>
#include <string_view>

namespace ormavel::pty {

/// The daemon and snapshot key: the text after the first colon, up to a second colon or the end;
/// an id without a colon is its own key.
[[nodiscard]] std::string_view session_key(std::string_view term_session_id);

/// "w0t0p0:" and a fresh upper-case version-4 UUID, for a session started without an id.
[[nodiscard]] std::string default_term_session_id();

}  // namespace ormavel::pty
