#pragma once
// The two events a session sends its window: a batch of output and the end of output.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/bridge.h"

namespace ormavel::pty {

inline constexpr std::string_view kOutputEvent = "pty://output";
inline constexpr std::string_view kExitEvent = "pty://exit";
/// {id}: a page took the session over; its output before this is in the spawn reply's replay.
inline constexpr std::string_view kResumedEvent = "pty://resumed";

/// PtyOutput of a batch that is already base64 text (the daemon's), passed on unchanged. A direct
/// session's batches go through EventSink::send_output instead.
[[nodiscard]] host::Json encoded_output_payload(std::uint32_t id, const std::string& data_base64);

/// PtyExit: {id}.
[[nodiscard]] host::Json exit_payload(std::uint32_t id);

}  // namespace ormavel::pty
