/*
 * Builds the exit event's payload: session 3 gives {"id": 3}.
 */
#include "pty/pty_events.h"

namespace ormavel::pty {

host::Json exit_payload(std::uint32_t id) { return {{"id", id}}; }

}  // namespace ormavel::pty
