#pragma once
// The events a session sends its window besides its output (which EventSink::send_output sends).
#include <cstdint>
#include <string_view>

#include "host/bridge.h"

namespace ormavel::pty {

inline constexpr std::string_view kExitEvent = "pty://exit";
/// {id}: a page took the session over; its output before this is in the spawn reply's replay.
inline constexpr std::string_view kResumedEvent = "pty://resumed";

/// PtyExit: {id}.
[[nodiscard]] host::Json exit_payload(std::uint32_t id);

}  // namespace ormavel::pty
