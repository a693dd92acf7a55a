#include "pty/pty_events.h"

#include "codec/base64.h"

namespace ormavel::pty {

host::Json output_payload(std::uint32_t id, std::span<const std::uint8_t> batch) {
  return encoded_output_payload(id, codec::base64_encode(batch));
}

host::Json encoded_output_payload(std::uint32_t id, const std::string& data_base64) {
  return {{"id", id}, {"data", data_base64}};
}

host::Json exit_payload(std::uint32_t id) { return {{"id", id}}; }

}  // namespace ormavel::pty
