#include "pty/pty_events.h"

#include "codec/base64.h"

namespace ormavel::pty {

host::Json output_payload(std::uint32_t id, std::span<const std::uint8_t> batch) {
  return {{"id", id}, {"data", codec::base64_encode(batch)}};
}

host::Json exit_payload(std::uint32_t id) { return {{"id", id}}; }

}  // namespace ormavel::pty
